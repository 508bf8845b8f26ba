export function Settings() {
  return (
    <main className="panel">
      <h1 className="title">Settings</h1>
      <p className="muted">General preferences for Vantorel.</p>
    </main>
  );
}
