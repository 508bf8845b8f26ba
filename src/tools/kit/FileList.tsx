import { useState, type ReactNode } from 'react';
import { Icon } from '../../common/icons';
import { convertSize } from '../../common/convertSize';
import { Tooltip } from '../../common/controls';
import { extensionOf } from '../../common/paths';
import type { ListedFile } from './files';
import { RemoveButton } from './Buttons';
import { Alert, Arrow } from './glyphs';
import { ExtensionTag, Spinner, UnsupportedTag } from './Pills';

/** The file area: the rows, and at its foot the count or the run's result. */
export function FileList({ children, foot }: { children: ReactNode; foot: ReactNode }) {
  return (
    <div className="file-list cursor-default" data-file-list="">
      <ul className="flex-1">{children}</ul>
      <div className="flex shrink-0 flex-col items-center gap-1 px-3 pb-3 pt-1">{foot}</div>
    </div>
  );
}

export interface FileRowProps {
  file: ListedFile;
  supported: boolean;
  /** Raw camera files show an icon instead of a picture. */
  rawPicture?: boolean;
  /** The target shown after the arrow, upper case; none keeps the arrow and size only. */
  target?: string;
  /** Shows the file's own extension under its name (the SVG tools show only the tag). */
  showExtension?: boolean;
  /** Shows the size of what the job made after the arrow (the PDF tools make documents). */
  showNewSize?: boolean;
  /** Why the tool cannot take this file, in a red badge on the row (an encrypted PDF). */
  badge?: string;
  running: boolean;
  onremove: () => void;
}

/** One listed file: its picture, name, kind and size, its result, and its state at the right. */
export function FileRow({
  file,
  supported,
  rawPicture,
  target,
  showExtension = true,
  showNewSize = true,
  badge,
  running,
  onremove,
}: FileRowProps) {
  const ext = extensionOf(file.name);
  const done = file.completed && file.error === undefined;
  return (
    <li className="flex items-center gap-3" data-file={file.path}>
      {file.preview === undefined ? null : (
        <Thumbnail src={file.preview} raw={rawPicture === true} />
      )}
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <span className="truncate text-sm" title={file.path}>
          {file.name}
        </span>
        <div className="flex items-center gap-2 whitespace-nowrap text-xs text-white/60">
          {supported ? (
            showExtension ? (
              <ExtensionTag ext={ext} />
            ) : null
          ) : (
            <UnsupportedTag ext={ext} />
          )}
          <span>{convertSize(file.size)}</span>
          {badge === undefined ? null : <RowBadge text={badge} />}
          {done && (showNewSize || target !== undefined) ? (
            <>
              <Arrow width={12} height={12} className="shrink-0" />
              {target === undefined ? null : <ExtensionTag ext={target} />}
              {showNewSize ? (
                <span
                  className={file.convertedSize > file.size ? 'text-red-400' : 'text-white/80'}
                  data-new-size=""
                >
                  {convertSize(file.convertedSize)}
                </span>
              ) : null}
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
        {done && file.note !== undefined ? (
          <span className="line-clamp-2 text-xs text-yellow-200" title={file.note} data-note="">
            {file.note}
          </span>
        ) : null}
      </div>
      <RowState file={file} running={running} onremove={onremove} />
    </li>
  );
}

function RowBadge({ text }: { text: string }) {
  return (
    <span
      className="flex shrink-0 items-center gap-1 whitespace-nowrap rounded-md bg-red-500/90 px-2 py-0.5 text-xxs text-white"
      data-badge=""
    >
      <Icon name="lock" size={12} />
      {text}
    </span>
  );
}

/**
 * The picture of a row, or an icon where there is none to show: a raw camera file, or a file
 * the web view cannot decode (not a picture at all, or a kind it does not read).
 */
export function Thumbnail({ src, raw }: { src: string; raw: boolean }) {
  const [broken, setBroken] = useState<string>();
  const icon = raw ? 'raw-image' : broken === src ? 'image' : undefined;
  return (
    <div className="thumbnail image-grid bg-white/5">
      {icon === undefined ? (
        // Decoded off the page's thread, and only once the row is on screen.
        <img
          src={src}
          alt=""
          loading="lazy"
          decoding="async"
          className="size-full object-cover"
          onError={() => setBroken(src)}
        />
      ) : (
        <Icon name={icon} size={24} class={raw ? undefined : 'opacity-40'} />
      )}
    </div>
  );
}

function RowState({
  file,
  running,
  onremove,
}: Pick<FileRowProps, 'file' | 'running' | 'onremove'>) {
  if (running) return <Spinner />;
  if (file.completed && file.error !== undefined) {
    // What the program said, on hover; the failed file can be taken off the list.
    return (
      <div className="flex shrink-0 items-center gap-1">
        <Tooltip content={file.errorDetail ?? file.error} placement="left">
          <span className="text-red-400" data-failed={file.error}>
            <Alert width={18} height={18} />
          </span>
        </Tooltip>
        <RemoveButton onclick={onremove} />
      </div>
    );
  }
  if (file.completed) return <Icon name="check" size={18} class="text-green-400" />;
  return <RemoveButton onclick={onremove} />;
}
