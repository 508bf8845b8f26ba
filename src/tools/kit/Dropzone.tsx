import { Icon, type IconName } from '../../common/icons';

/** The empty file area: a large button that opens the file dialog; files may be dropped too. */
export function Dropzone({
  icon = 'image-stack',
  onclick,
}: {
  icon?: IconName;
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
      <span className="tag absolute bottom-6 px-3 py-1 text-xs text-white/80 group-hover:bg-primary group-hover:text-white">
        Click or Drag &amp; Drop to add files.
      </span>
    </button>
  );
}
