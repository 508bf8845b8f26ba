import { Icon } from '../../common/icons';
import { convertSize } from '../../common/convertSize';
import { extensionOf } from '../../common/paths';
import type { ListedFile } from './files';
import { RemoveButton } from './Buttons';
import { Thumbnail } from './FileList';
import { Arrow, NoEntry, StopSquare } from './glyphs';
import { endedWithoutResult } from './mediaRun';
import { ExtensionTag, Spinner, UnsupportedTag } from './Pills';
import { ProgressBar } from './ProgressBar';

export interface MediaRowProps {
  file: ListedFile;
  supported: boolean;
  /** The target shown after the arrow, upper case; none shows the new size alone. */
  target?: string;
  /** The row's job is going (or, after "Cancel", still ending). */
  job: boolean;
  /** The tool's run is going. */
  processing: boolean;
  onstop: () => void;
  onremove: () => void;
}

/**
 * One listed file of a tool whose jobs report progress: its name, kind and size, what its job
 * has written so far, a bar while it runs, and at the right its stop button or how it ended.
 */
export function MediaRow({
  file,
  supported,
  target,
  job,
  processing,
  onstop,
  onremove,
}: MediaRowProps) {
  const ended = endedWithoutResult(file);
  const running = processing && job && !file.completed;
  return (
    <li className="flex items-center gap-3" data-file={file.path}>
      {file.preview === undefined ? null : <Thumbnail src={file.preview} raw={false} />}
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <span className="truncate text-sm" title={file.path}>
          {file.name}
        </span>
        <div className="flex items-center gap-2 whitespace-nowrap text-xs text-white/60">
          {supported ? (
            <ExtensionTag ext={extensionOf(file.name)} />
          ) : (
            <UnsupportedTag ext={extensionOf(file.name)} />
          )}
          <span>{convertSize(file.size)}</span>
          {file.progress > 0 && !ended ? (
            <>
              <Arrow width={12} height={12} className="shrink-0" />
              {target === undefined ? null : <ExtensionTag ext={target} />}
              <span className="text-white/80" data-new-size="">
                {convertSize(file.convertedSize)}
              </span>
            </>
          ) : null}
        </div>
        {file.completed && file.error !== undefined ? (
          // The whole sentence, on two lines where the list is narrow.
          <span
            className="line-clamp-2 text-xs text-red-400"
            title={file.errorDetail ?? file.error}
            data-failure=""
          >
            {file.error}
          </span>
        ) : null}
        {file.completed && file.error === undefined && file.note !== undefined ? (
          <span className="line-clamp-2 text-xs text-yellow-200" title={file.note} data-note="">
            {file.note}
          </span>
        ) : null}
        {running ? (
          <div className="flex items-center gap-2">
            <ProgressBar progress={file.progress} />
            <span className="w-9 shrink-0 text-right text-xxs text-white/60" data-row-progress="">
              {Math.round(file.progress)}%
            </span>
          </div>
        ) : null}
      </div>
      <MediaRowState
        file={file}
        ended={ended}
        running={running}
        closing={job && !processing}
        locked={processing && !job}
        onstop={onstop}
        onremove={onremove}
      />
    </li>
  );
}

function MediaRowState({
  file,
  ended,
  running,
  closing,
  locked,
  onstop,
  onremove,
}: {
  file: ListedFile;
  ended: boolean;
  running: boolean;
  closing: boolean;
  /** A row the run does not work on: it stays listed until the run ends. */
  locked: boolean;
  onstop: () => void;
  onremove: () => void;
}) {
  if (ended) {
    return (
      <span className="text-red-400" aria-label="Canceled" data-canceled="">
        <NoEntry width={18} height={18} />
      </span>
    );
  }
  if (file.completed) return <Icon name="check" size={18} class="text-green-400" />;
  if (running) {
    return (
      <button
        type="button"
        className="flex-center size-6 shrink-0 rounded-md text-white/60 hover:bg-white/10 hover:text-red-400"
        aria-label="Stop"
        onClick={onstop}
        data-stop=""
      >
        <StopSquare width={18} height={18} />
      </button>
    );
  }
  // Stopped by "Cancel", its end still on the way.
  if (closing) return <Spinner />;
  if (locked) return <span className="size-6 shrink-0" />;
  return <RemoveButton onclick={onremove} />;
}
