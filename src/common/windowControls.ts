// Where a page's own title bar puts the window's buttons: the side and order the desktop's
// button layout names, limited to the buttons the window offers.
import type { WindowControl, WindowFrame } from '../framework';

export interface ControlSides {
  readonly start: readonly WindowControl[];
  readonly end: readonly WindowControl[];
}

const NONE: ControlSides = { start: [], end: [] };
const KNOWN: ReadonlySet<string> = new Set<WindowControl>(['close', 'minimize', 'maximize']);

function side(names: string | undefined, offered: readonly WindowControl[]): WindowControl[] {
  const picked: WindowControl[] = [];
  for (const raw of (names ?? '').split(',')) {
    const name = raw.trim();
    // Names a page cannot draw ("menu", "icon", "appmenu", spacers) are left out.
    if (!KNOWN.has(name)) continue;
    const control = name as WindowControl;
    if (offered.includes(control) && !picked.includes(control)) picked.push(control);
  }
  return picked;
}

/**
 * The buttons at the start (left) and end (right) of the title bar. A layout without a colon
 * puts everything at the start, as GTK does; a button named on both sides shows once, on the
 * left.
 */
export function controlSides(frame: WindowFrame | null): ControlSides {
  if (frame === null) return NONE;
  const colon = frame.layout.indexOf(':');
  const left = colon < 0 ? frame.layout : frame.layout.slice(0, colon);
  const right = colon < 0 ? '' : frame.layout.slice(colon + 1);
  const start = side(left, frame.controls);
  const end = side(right, frame.controls).filter((control) => !start.includes(control));
  return { start, end };
}
