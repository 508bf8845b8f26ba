import { Brand } from '../common/Brand';

export function App() {
  return (
    <main className="panel">
      <Brand />
      <p className="muted">Choose a tool to work on your files.</p>
    </main>
  );
}
