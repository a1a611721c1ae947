import { createRoot } from "react-dom/client";
import "./styles/base.css";
import { ReminderApp } from "./reminders/ReminderApp";

createRoot(document.getElementById("root")!).render(<ReminderApp />);
