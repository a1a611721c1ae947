import { createRoot } from "react-dom/client";
import "./styles/base.css";
import { ReminderPage } from "./pages/ReminderPage";

createRoot(document.getElementById("root")!).render(<ReminderPage />);
