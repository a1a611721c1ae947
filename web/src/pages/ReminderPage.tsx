export function ReminderPage() {
  return <main className="reminder-placeholder" data-drag-region>orvalis</main>;
}
