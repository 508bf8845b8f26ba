import { Brand } from '../common/Brand';

export function Splash() {
  return (
    <main className="panel panel--centred">
      <Brand large />
      <p className="muted">Starting…</p>
    </main>
  );
}
