import { getCurrentWindow, type WindowControl } from '../framework';

const LABELS: Record<WindowControl, string> = {
  close: 'Close',
  minimize: 'Minimize',
  maximize: 'Maximize',
};

function act(control: WindowControl): void {
  const window = getCurrentWindow();
  const done =
    control === 'close'
      ? window.close()
      : control === 'minimize'
        ? window.minimize()
        : window.toggleMaximize();
  void done.catch(() => undefined);
}

function Glyph({ control }: { control: WindowControl }) {
  return (
    <svg viewBox="0 0 10 10" width="10" height="10" aria-hidden="true">
      {control === 'close' ? <path d="M1.5 1.5l7 7M8.5 1.5l-7 7" /> : null}
      {control === 'minimize' ? <path d="M1.5 5h7" /> : null}
      {control === 'maximize' ? <rect x="1.5" y="1.5" width="7" height="7" rx="1" /> : null}
    </svg>
  );
}

export interface WindowControlsProps {
  controls: readonly WindowControl[];
  side: 'start' | 'end';
}

/** The window's own buttons, in the order given, for a page that draws its title bar. */
export function WindowControls({ controls, side }: WindowControlsProps) {
  if (controls.length === 0) return null;
  return (
    <div className={`custom-window-controls custom-window-controls-${side}`}>
      {controls.map((control) => (
        <button
          key={control}
          type="button"
          className={`custom-window-control custom-window-${control}`}
          aria-label={LABELS[control]}
          title={LABELS[control]}
          onClick={() => act(control)}
        >
          <Glyph control={control} />
        </button>
      ))}
    </div>
  );
}
