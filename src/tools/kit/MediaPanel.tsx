import type { ReactNode } from 'react';
import type { IconName } from '../../common/icons';
import type { ToolPanelProps } from '../panel';
import { BatchPanel, type BatchTexts } from './BatchPanel';
import type { ListedFile } from './files';
import { CloseCircle } from './glyphs';
import { MediaRow } from './MediaRow';
import { allEndedWithoutResult, overallProgress, runningLabel } from './mediaRun';
import type { JobRunner } from './runner';
import { useToolState } from './toolState';

export interface MediaTexts extends Omit<BatchTexts, 'failure'> {
  /** The box of a run whose every job was stopped or failed: "Conversion canceled". */
  readonly canceled: string;
}

export interface MediaPanelProps<O extends object> extends ToolPanelProps {
  batch: JobRunner<O>;
  texts: MediaTexts;
  options: ReactNode;
  dropIcon?: IconName;
  /** What a row shows after its arrow, upper case (the target format). */
  target?: (options: O) => string | undefined;
  /** Further reasons to keep the start button disabled. */
  blocked?: boolean;
}

/**
 * The panel of a tool whose ffmpeg jobs run side by side: each row with its bar and stop
 * button, the start button with the run's share done, "Cancel" for all, and after a run whose
 * every job ended without a result, the canceled box with "Try again".
 */
export function MediaPanel<O extends { readonly outputFolder: string }>(props: MediaPanelProps<O>) {
  const { batch, texts, target: targetOf, ...frame } = props;
  const state = useToolState(batch.state);
  const percentage = overallProgress(state.files);
  const target = targetOf?.(state.options);

  const row = (file: ListedFile) => (
    <MediaRow
      key={file.path}
      file={file}
      supported={batch.isSupported(file)}
      target={target}
      job={state.running.includes(file.path)}
      processing={state.processing}
      onstop={() => batch.stop(file.path)}
      onremove={() => batch.removeItem(file.path)}
    />
  );

  const actions = (
    <div className="flex flex-col gap-2">
      <button
        type="button"
        className="process-button w-full"
        disabled={state.processing || !batch.canRun(state) || props.blocked === true}
        onClick={() => void batch.run()}
        data-process=""
      >
        {state.processing ? runningLabel(texts.busy, percentage) : texts.verb}
      </button>
      {state.processing ? (
        <button
          type="button"
          className="extra-action"
          onClick={() => batch.stopAll()}
          data-cancel=""
        >
          Cancel
        </button>
      ) : null}
    </div>
  );

  const canceled = allEndedWithoutResult(batch.runnable(state.files)) ? (
    <div
      className="flex items-center justify-center gap-2 rounded-md border border-red-400/30 bg-red-500/10 px-3 py-2 text-sm text-red-300"
      data-canceled-box=""
    >
      <CloseCircle width={16} height={16} className="shrink-0" />
      <span>{texts.canceled}</span>
      <button
        type="button"
        className="text-primary underline-offset-2 hover:underline"
        onClick={() => void batch.retry()}
        data-try-again=""
      >
        Try again
      </button>
    </div>
  ) : null;

  return (
    <BatchPanel
      {...frame}
      batch={batch}
      texts={texts}
      row={row}
      actions={actions}
      noOutputs={canceled}
    />
  );
}
