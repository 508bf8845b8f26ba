import { Feature } from '../../../common/Feature';
import { Icon } from '../../../common/icons';
import { Select, Tooltip } from '../../../common/controls';
import { openFiles } from '../../kit/BatchPanel';
import { ProcessButton, RemoveButton } from '../../kit/Buttons';
import { Dropzone } from '../../kit/Dropzone';
import { FileList } from '../../kit/FileList';
import type { ListedFile } from '../../kit/files';
import { Alert } from '../../kit/glyphs';
import { NumberInput } from '../../kit/NumberInput';
import { CompletionPill, FileCount, Loading, Notice, Spinner } from '../../kit/Pills';
import { PreferencePane, PreferenceRow } from '../../kit/Preferences';
import { TagsInput } from '../../kit/TagsInput';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { batchRenameTool, changeOptions, syncFiles } from './batchRenameTool';
import {
  ACTIONS,
  FILE_NUMBER,
  MAX_DIGITS,
  MIN_DIGITS,
  splitName,
  TEMPLATES,
  type RenameOptions,
} from './preview';

const tool = batchRenameTool;

export default function BatchRenamePanel(props: ToolPanelProps) {
  const state = useToolState(tool.state);
  const take = (paths: string[]) => void tool.handleFiles(paths);
  const targets = new Map(state.plan.map((entry) => [entry.path, entry.target]));
  const renamed = state.files.filter((file) => file.completed && file.error === undefined).length;
  const notices = state.notices.map((notice) => <Notice key={notice.text} {...notice} />);

  return (
    <Feature name={props.tool.id} onFiles={take}>
      <div className="view-pane p-3 pt-1" data-panel={props.tool.id}>
        {state.files.length === 0 ? (
          state.loading ? (
            <Loading />
          ) : (
            <Dropzone notices={notices} onclick={() => void openFiles(take)} />
          )
        ) : (
          <FileList
            foot={
              <>
                {notices}
                {state.processComplete ? (
                  <CompletionPill>{renamed} files renamed.</CompletionPill>
                ) : (
                  <FileCount count={state.files.length} />
                )}
              </>
            }
          >
            {state.files.map((file) => (
              <RenameRow
                key={file.path}
                file={file}
                target={targets.get(file.path) ?? ''}
                running={state.running.includes(file.path)}
              />
            ))}
          </FileList>
        )}
        <PreferencePane
          actions={
            state.processComplete ? (
              <div className="flex flex-col gap-3">
                <button
                  type="button"
                  className="process-button w-full"
                  onClick={syncFiles}
                  data-readd=""
                >
                  Re-add files
                </button>
                <div className="grid grid-cols-2 gap-3">
                  <span />
                  <button
                    type="button"
                    className="extra-action"
                    onClick={() => tool.reset()}
                    data-reset=""
                  >
                    <Icon name="reset" size={16} />
                    Reset
                  </button>
                </div>
              </div>
            ) : (
              <ProcessButton
                verb="Rename"
                busy="Renaming in progress..."
                processing={state.processing}
                disabled={!tool.canRun(state)}
                onclick={() => void tool.run()}
              />
            )
          }
        >
          <RenameForm options={state.options} />
        </PreferencePane>
      </div>
    </Feature>
  );
}

/** The file's stem, its new name beneath, and its state at the right. */
function RenameRow({
  file,
  target,
  running,
}: {
  file: ListedFile;
  target: string;
  running: boolean;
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
          <span className="truncate text-xs text-red-400" title={file.error} data-failure="">
            {file.error}
          </span>
        ) : null}
      </div>
      {running ? (
        <Spinner />
      ) : failed ? (
        <Tooltip content={file.error} placement="left">
          <span className="text-red-400" data-failed={file.error}>
            <Alert width={18} height={18} />
          </span>
        </Tooltip>
      ) : file.completed ? (
        <Icon name="check" size={18} class="text-green-400" />
      ) : (
        <RemoveButton onclick={() => tool.removeItem(file.path)} />
      )}
    </li>
  );
}

const field =
  'min-w-0 flex-1 rounded-md border border-white/10 bg-white/5 px-2 py-1 text-xs outline-none focus-within:border-primary';

function TextField({ value, onchange }: { value: string; onchange: (value: string) => void }) {
  return (
    <input
      type="text"
      className={field}
      value={value}
      placeholder="Type here..."
      spellCheck={false}
      onChange={(event) => onchange(event.currentTarget.value)}
      data-rename-input=""
    />
  );
}

/** The action and what it needs: a text with its templates, or words. */
function RenameForm({ options }: { options: RenameOptions }) {
  const { action, input, match } = options;
  const addsText = action === 'add_prefix' || action === 'add_suffix';
  const withTemplates = addsText || action === 'replace_text';
  return (
    <>
      <PreferenceRow label="Action">
        <Select
          label="Select action"
          items={ACTIONS}
          value={action}
          onchange={(value) => {
            if (value !== '') changeOptions({ action: value });
          }}
        />
      </PreferenceRow>
      {addsText ? (
        <PreferenceRow label={action === 'add_prefix' ? 'Prefix' : 'Suffix'}>
          <TextField value={input} onchange={(value) => changeOptions({ input: value })} />
        </PreferenceRow>
      ) : null}
      {action === 'remove_text' || action === 'replace_text' ? (
        <PreferenceRow label={action === 'remove_text' ? 'Words to remove' : 'Words to replace'}>
          <TagsInput value={match} onchange={(words) => changeOptions({ match: words })} />
        </PreferenceRow>
      ) : null}
      {action === 'replace_text' ? (
        <PreferenceRow label="Replace with">
          <TextField value={input} onchange={(value) => changeOptions({ input: value })} />
        </PreferenceRow>
      ) : null}
      {input.includes(FILE_NUMBER) ? (
        <PreferenceRow
          label={
            <>
              Number of digits <span className="text-xs text-white/50">(min: 1, max: 10)</span>
            </>
          }
        >
          <NumberInput
            value={options.digits}
            min={MIN_DIGITS}
            max={MAX_DIGITS}
            width={110}
            onchange={(digits) => changeOptions({ digits })}
          />
        </PreferenceRow>
      ) : null}
      {withTemplates ? (
        <li className="flex-col items-stretch! gap-2">
          <span className="text-xs text-white/60">Templates</span>
          <div className="flex flex-wrap gap-2">
            {TEMPLATES.map((template) => (
              <button
                key={template.token}
                type="button"
                className="tag px-2 py-0.5 text-xs text-white/80 hover:bg-white/10"
                onClick={() => changeOptions({ input: input + template.token })}
                data-template={template.token}
              >
                {template.label}
              </button>
            ))}
          </div>
        </li>
      ) : null}
    </>
  );
}
