import type { LabeledMenu } from './menu';

export function MenuEntry({ entry }: { entry: LabeledMenu }) {
  return (
    <li>
      <button
        type="button"
        className="tray-entry"
        disabled={entry.disabled === true}
        onClick={entry.action}
      >
        <span className="tray-entry__label">{entry.label}</span>
      </button>
    </li>
  );
}
