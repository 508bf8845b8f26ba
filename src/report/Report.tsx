export function Report() {
  return (
    <main className="panel">
      <h1 className="title">Report a problem</h1>
      <p className="muted">Tell us what went wrong and we will look into it.</p>
    </main>
  );
}
