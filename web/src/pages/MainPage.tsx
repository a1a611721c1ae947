export function MainPage() {
  return <main className="app-placeholder" data-drag-region>orvalis</main>;
}
