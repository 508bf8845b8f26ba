import { CompletionActions } from '../../kit/Buttons';
import { CloseCircle, DownloadMark } from '../../kit/glyphs';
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
        folder={state.options.outputFolder}
        files={state.outputFiles}
        instead={
          <div
            className="flex items-center justify-center gap-2 text-sm text-red-300"
            data-canceled-box=""
          >
            {closeMark ? <CloseCircle width={16} height={16} className="shrink-0" /> : null}
            <span>Download canceled</span>
            <button
              type="button"
              className="text-xs text-primary underline-offset-2 hover:underline"
              onClick={() => void runner.retry()}
              data-try-again=""
            >
              Try again
            </button>
          </div>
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
      {state.processing ? (
        <button
          type="button"
          className="extra-action"
          onClick={() => runner.stopAll()}
          data-cancel=""
        >
          Cancel
        </button>
      ) : null}
    </div>
  );
}
