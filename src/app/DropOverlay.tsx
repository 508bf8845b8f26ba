import { Icon } from '../common/icons';

/** Shown while files are dragged over the window; the shown tool takes the drop itself. */
export function DropOverlay({ formats }: { formats: readonly string[] }) {
  return (
    <div className="drop-overlay" data-drop-overlay="">
      <div className="drop-overlay-frame">
        <Icon name="image" size={96} class="text-primary" />
        <span className="text-xl font-semibold">Drop files here to add them</span>
        <span className="text-sm text-white/60">Supported formats: {formats.join(', ')}</span>
      </div>
    </div>
  );
}
