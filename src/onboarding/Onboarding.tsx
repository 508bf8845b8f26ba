export function Onboarding() {
  return (
    <main className="panel panel--centred">
      <div className="brand brand--large">
        <img className="brand__logo" src="/logo.png" alt="" draggable={false} />
      </div>
      <h1 className="title">Welcome to Vantorel</h1>
      <p className="muted">A few quick steps and you are ready to go.</p>
    </main>
  );
}
