import { Brand } from '../common/Brand';

export function Tray() {
  return (
    <main className="panel">
      <Brand />
      <p className="muted">Your file toolbox, one click away.</p>
    </main>
  );
}
