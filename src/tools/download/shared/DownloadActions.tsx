import { CancelButton, CanceledBox, CompletionActions } from '../../kit/Buttons';
import { DownloadMark } from '../../kit/glyphs';
import type { JobRunner } from '../../kit/runner';
import { useToolState } from '../../kit/toolState';

export interface DownloadActionsProps<O extends { readonly outputFolder: string }> {
  runner: JobRunner<O>;
  label: string;
  /** The canceled box shows a close mark before its text (not in Download MP3). */
  closeMark: boolean;
  onreset: () => void;
}

/**
 * Below the preferences: the download button and, during a download, "Cancel"; after one, the
 * file in the file manager, or "Download canceled" with "Try again"; then "Reset".
 */
export function DownloadActions<O extends { readonly outputFolder: string }>({
  runner,
  label,
  closeMark,
  onreset,
}: DownloadActionsProps<O>) {
  const state = useToolState(runner.state);
  if (state.processComplete) {
    return (
      <CompletionActions
        files={state.outputFiles}
        instead={
          <CanceledBox
            text="Download canceled"
            closeMark={closeMark}
            onretry={() => void runner.retry()}
          />
        }
        onreset={onreset}
      />
    );
  }
  return (
    <div className="flex flex-col gap-2">
      <button
        type="button"
        className="process-button w-full"
        disabled={!runner.canRun(state)}
        onClick={() => void runner.run()}
        data-process=""
      >
        {state.processing ? null : <DownloadMark width={16} height={16} />}
        {label}
      </button>
      {state.processing ? <CancelButton onclick={() => runner.stopAll()} /> : null}
    </div>
  );
}
