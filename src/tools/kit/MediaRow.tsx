import { convertSize } from '../../common/convertSize';
import { Icon } from '../../common/icons';
import { Tooltip } from '../../common/controls';
import { extensionOf } from '../../common/paths';
import type { ListedFile } from './files';
import { RemoveButton } from './Buttons';
import { Thumbnail } from './FileList';
import { Arrow, NoEntry, StopMark } from './glyphs';
import { endedWithout } from './media';
import { ExtensionTag, UnsupportedTag } from './Pills';
import { ProgressBar } from './ProgressBar';

export interface MediaRowProps {
  file: ListedFile;
  supported: boolean;
  /** Shows a picture of the file (the video tools). */
  picture: boolean;
  /** The target shown after the arrow, upper case; none shows the new size alone. */
  target?: string;
  /** The tool runs: rows show their stop button instead of the remove button. */
  processing: boolean;
  /** The row's job is going: it shows its progress. */
  running: boolean;
  onstop: () => void;
  onremove: () => void;
}

/**
 * One file of a video or audio tool: its picture, name, kind and size, what its job has made
 * so far, its progress while it runs, and its state at the right.
 */
export function MediaRow(props: MediaRowProps) {
  const { file } = props;
  const ext = extensionOf(file.name);
  const made = file.progress > 0 || (file.completed && !endedWithout(file));
  return (
    <li className="flex items-center gap-3" data-file={file.path}>
      {props.picture ? <Thumbnail src={file.preview ?? ''} fallback="video" /> : null}
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <span className="truncate text-sm" title={file.path}>
          {file.name}
        </span>
        <div className="flex items-center gap-2 whitespace-nowrap text-xs text-white/60">
          {props.supported ? <ExtensionTag ext={ext} /> : <UnsupportedTag ext={ext} />}
          <span>{convertSize(file.size)}</span>
          {made ? (
            <>
              <Arrow width={12} height={12} className="shrink-0" />
              {props.target === undefined ? null : <ExtensionTag ext={props.target} />}
              <span className="text-white/80" data-new-size="">
                {convertSize(file.convertedSize)}
              </span>
            </>
          ) : null}
        </div>
        {props.running && !file.completed && !file.canceled ? (
          <div className="flex items-center gap-2" data-row-progress={Math.round(file.progress)}>
            <ProgressBar progress={file.progress} />
            <span className="w-9 shrink-0 text-right text-xxs text-white/60">
              {Math.round(Math.min(file.progress, 100))}%
            </span>
          </div>
        ) : null}
        {file.completed && file.error !== undefined ? (
          <span className="truncate text-xs text-red-400" title={file.error} data-failure="">
            {file.error}
          </span>
        ) : null}
        {file.completed && file.note !== undefined ? (
          <span className="truncate text-xs text-yellow-200" title={file.note} data-note="">
            {file.note}
          </span>
        ) : null}
      </div>
      <MediaRowState {...props} />
    </li>
  );
}

function MediaRowState({ file, processing, running, onstop, onremove }: MediaRowProps) {
  if (endedWithout(file)) {
    const mark = (
      <span className="text-red-400" data-row-canceled="">
        <NoEntry width={18} height={18} />
      </span>
    );
    return file.error === undefined ? (
      mark
    ) : (
      <Tooltip content={file.error} placement="left">
        {mark}
      </Tooltip>
    );
  }
  if (file.completed) return <Icon name="check" size={18} class="text-green-400" />;
  if (running || processing) {
    return (
      <button
        type="button"
        className="flex-center size-6 shrink-0 rounded-md text-white/70 hover:bg-white/10 hover:text-white"
        aria-label="Stop"
        onClick={onstop}
        data-stop=""
      >
        <StopMark width={18} height={18} />
      </button>
    );
  }
  return <RemoveButton onclick={onremove} />;
}
