import { Tooltip } from '../../../common/controls';
import { Icon } from '../../../common/icons';
import { RemoveButton } from '../../kit/Buttons';
import type { ListedFile } from '../../kit/files';
import { Alert } from '../../kit/glyphs';
import { Spinner } from '../../kit/Pills';
import { splitName } from './preview';

/** The file's stem, its new name beneath, and its state at the right. */
export function RenameRow({
  file,
  target,
  running,
  onremove,
}: {
  file: ListedFile;
  target: string;
  running: boolean;
  onremove: () => void;
}) {
  const failed = file.completed && file.error !== undefined;
  return (
    <li className="flex items-center gap-3" data-file={file.path} data-target={target}>
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <span className="truncate whitespace-pre text-sm" title={file.path}>
          {splitName(file.name).name}
        </span>
        {target === '' ? null : (
          <span className="truncate whitespace-pre text-xs text-white/50" title={target}>
            {target}
          </span>
        )}
        {failed ? (
          <span
            className="line-clamp-2 text-xs text-red-400"
            title={file.errorDetail ?? file.error}
            data-failure=""
          >
            {file.error}
          </span>
        ) : null}
      </div>
      {running ? (
        <Spinner />
      ) : failed ? (
        <Tooltip content={file.errorDetail ?? file.error} placement="left">
          <span className="text-red-400" data-failed={file.error}>
            <Alert width={18} height={18} />
          </span>
        </Tooltip>
      ) : file.completed ? (
        <Icon name="check" size={18} class="text-green-400" />
      ) : (
        <RemoveButton onclick={onremove} />
      )}
    </li>
  );
}
