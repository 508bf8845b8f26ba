import { Toggle, Tooltip } from '../../../common/controls';
import { Feature } from '../../../common/Feature';
import { formatDuration } from '../../../engine/video';
import { convertFileSrc } from '../../../framework';
import { openFiles } from '../../kit/BatchPanel';
import { CancelButton, CanceledBox, CompletionActions, ProcessButton } from '../../kit/Buttons';
import { Dropzone } from '../../kit/Dropzone';
import { FolderRow } from '../../kit/FolderRow';
import { InfoMark } from '../../kit/glyphs';
import { endedWithoutResult } from '../../kit/mediaRun';
import { Notice, Spinner } from '../../kit/Pills';
import {
  PreferencePane,
  PreferenceRow,
  PreferenceSuffix,
  RemoveOriginalToggle,
} from '../../kit/Preferences';
import { replacing } from '../../kit/ReplaceAndSuffix';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { RE_ENCODE_TIP, trimmedLength, wholeRange, type VideoTrimOptions } from './options';
import { TimeInput } from './TimeInput';
import { DIALOG_EXTENSIONS, trimVideoTool as tool } from './trimVideoTool';

const take = (paths: string[]) => void tool.handleFiles(paths);

/** A choice in the side pane: after a finished trim the range goes back to the whole video. */
function setOption(change: Partial<VideoTrimOptions>) {
  const { processComplete, files } = tool.state.get();
  tool.setOptions(processComplete ? { ...change, ...wholeRange(files[0]?.duration ?? 0) } : change);
}

export default function TrimVideoPanel(props: ToolPanelProps) {
  const state = useToolState(tool.state);
  const { options, processing, processComplete } = state;
  const file = state.files[0];
  const ready = file !== undefined && !state.loading;
  const max = formatDuration(file?.duration ?? 0);
  const progress = Math.round(Math.min(file?.progress ?? 0, 100));
  const canceled = file !== undefined && endedWithoutResult(file);

  return (
    <Feature name={props.tool.id} onFiles={take}>
      <div className="view-pane p-3 pt-1" data-panel={props.tool.id}>
        {file === undefined && !state.loading ? (
          <Dropzone
            icon="clapperboard"
            notices={state.notices.map((notice) => (
              <Notice key={notice.text} {...notice} />
            ))}
            onclick={() =>
              void openFiles((paths) => take(paths.slice(0, 1)), 'Video', DIALOG_EXTENSIONS)
            }
          />
        ) : (
          <div className="flex min-w-0 flex-1 flex-col gap-3" data-trim-view="">
            <div className="flex items-center justify-between gap-3">
              <span className="truncate text-sm" title={file?.path}>
                {file?.name ?? ''}
              </span>
              <button
                type="button"
                className="text-sm text-primary hover:underline disabled:opacity-50 disabled:no-underline"
                disabled={processing || file === undefined}
                onClick={() => {
                  if (file === undefined) return;
                  tool.removeItem(file.path);
                  tool.reset(false);
                }}
                data-remove-video=""
              >
                Remove
              </button>
            </div>
            <div className="flex-center aspect-video w-full overflow-hidden rounded-md bg-black/40">
              {ready ? (
                <video
                  className="size-full object-contain"
                  src={convertFileSrc(file.path)}
                  poster={file.preview}
                  preload="none"
                  muted
                  data-poster={file.preview}
                />
              ) : (
                <Spinner size={28} />
              )}
            </div>
            {ready ? (
              <div className="flex gap-3 text-xs text-white/70">
                <label className="flex flex-col gap-1">
                  Start
                  <TimeInput
                    name="start"
                    value={options.startDuration}
                    max={max}
                    disabled={processing}
                    onChange={(startDuration) => tool.setOptions({ startDuration })}
                  />
                </label>
                <label className="flex flex-col gap-1">
                  End
                  <TimeInput
                    name="end"
                    value={options.endDuration}
                    max={max}
                    disabled={processing}
                    onChange={(endDuration) => tool.setOptions({ endDuration })}
                  />
                </label>
                <label className="flex flex-col gap-1">
                  Duration
                  <span
                    className="rounded-md border border-white/5 bg-white/10 px-2 py-1 text-sm text-white/50"
                    data-trimmed=""
                  >
                    {trimmedLength(options)}
                  </span>
                </label>
              </div>
            ) : (
              <span className="text-sm text-white/60">Loading video information...</span>
            )}
          </div>
        )}
        <PreferencePane
          title={null}
          actions={
            processComplete ? (
              <div className="flex flex-col gap-3">
                {canceled ? (
                  <>
                    <CanceledBox text="Trim canceled" onretry={() => void tool.retry()} />
                    {file?.error === undefined ? null : (
                      <span className="text-xs text-red-400" data-failure="">
                        {file.error}
                      </span>
                    )}
                  </>
                ) : null}
                <CompletionActions
                  files={canceled ? [] : state.outputFiles}
                  onreset={() => tool.reset()}
                />
              </div>
            ) : (
              <div className="flex flex-col gap-3">
                <ProcessButton
                  verb="Trim"
                  busy={progress > 0 ? `Trimming... ${progress}%` : 'Preparing...'}
                  processing={processing}
                  disabled={!ready || !tool.canRun(state)}
                  onclick={() => void tool.run()}
                />
                {processing ? <CancelButton onclick={() => tool.stopAll()} /> : null}
              </div>
            )
          }
        >
          <FolderRow
            value={options.outputFolder}
            disabled={processing}
            onchange={(outputFolder) => setOption({ outputFolder })}
          />
          <RemoveOriginalToggle
            value={options.removeOriginal}
            disabled={processing}
            plural={false}
            replace
            outputFolder={options.outputFolder}
            onchange={(removeOriginal) => setOption({ removeOriginal })}
          />
          <PreferenceRow
            label={
              <span className="flex items-center gap-1">
                Re-Encode
                <Tooltip content={RE_ENCODE_TIP} placement="top" class="max-w-[260px]">
                  <InfoMark width={14} height={14} className="text-white/50" />
                </Tooltip>
              </span>
            }
          >
            <Toggle
              value={options.reEncode}
              disabled={processing}
              onchange={(reEncode) => setOption({ reEncode })}
            />
          </PreferenceRow>
          <PreferenceRow label="Mute">
            <Toggle
              value={options.mute}
              disabled={processing}
              onchange={(mute) => setOption({ mute })}
            />
          </PreferenceRow>
          {replacing(options) ? null : (
            <PreferenceSuffix
              value={options.suffix}
              disabled={processing}
              onchange={(suffix) => setOption({ suffix })}
            />
          )}
        </PreferencePane>
      </div>
    </Feature>
  );
}
