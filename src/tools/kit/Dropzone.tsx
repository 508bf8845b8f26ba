import type { ReactNode } from 'react';
import { Icon, type IconName } from '../../common/icons';

/**
 * The empty file area: a large button that opens the file dialog; files may be dropped too.
 * `notices` say why the last files taken in were not listed (a folder, a file that went away).
 */
export function Dropzone({
  icon = 'image-stack',
  notices,
  onclick,
}: {
  icon?: IconName;
  notices?: ReactNode;
  onclick: () => void;
}) {
  return (
    <button
      type="button"
      className="group file-list relative items-center justify-center hover:border-primary"
      onClick={onclick}
      data-dropzone=""
    >
      <Icon name={icon} size={144} class="text-white/10" />
      <div className="absolute bottom-6 flex flex-col items-center gap-1 px-3">
        {notices}
        <span className="tag px-3 py-1 text-xs text-white/80 group-hover:bg-primary group-hover:text-white">
          Click or Drag &amp; Drop to add files.
        </span>
      </div>
    </button>
  );
}
