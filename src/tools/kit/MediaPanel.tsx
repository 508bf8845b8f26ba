import type { ReactNode } from 'react';
import type { IconName } from '../../common/icons';
import type { ToolPanelProps } from '../panel';
import { BatchPanel, type BatchTexts } from './BatchPanel';
import type { ListedFile } from './files';
import { CancelButton, CanceledBox, ProcessButton } from './Buttons';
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
  /** The share done counts the supported rows only (else every listed row). */
  progressOfSupported?: boolean;
  /** The start button reads "Preparing..." until the share done is above 0. */
  preparing?: boolean;
  /** The form's title; none for a form without one. */
  title?: string | null;
  /** The pill of a run that made outputs, instead of the sizes saved. */
  completion?: (made: number) => ReactNode;
  /** After a row was removed. */
  onremoved?: () => void;
}

/**
 * The panel of a tool whose ffmpeg jobs run side by side: each row with its bar and stop
 * button, the start button with the run's share done, "Cancel" for all, and after a run whose
 * every job ended without a result, the canceled box with "Try again".
 */
export function MediaPanel<O extends { readonly outputFolder: string }>(props: MediaPanelProps<O>) {
  const { batch, texts, target: targetOf, onremoved, ...frame } = props;
  const state = useToolState(batch.state);
  const runnable = batch.runnable(state.files);
  const percentage = props.progressOfSupported
    ? overallProgress(runnable)
    : overallProgress(state.files);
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
      onremove={() => {
        batch.removeItem(file.path);
        onremoved?.();
      }}
    />
  );

  const actions = (
    <div className="flex flex-col gap-2">
      <ProcessButton
        verb={texts.verb}
        busy={
          props.preparing === true && percentage === 0
            ? 'Preparing...'
            : runningLabel(texts.busy, percentage)
        }
        processing={state.processing}
        disabled={!batch.canRun(state) || props.blocked === true}
        onclick={() => void batch.run()}
      />
      {state.processing ? <CancelButton onclick={() => batch.stopAll()} /> : null}
    </div>
  );

  const canceled = allEndedWithoutResult(runnable) ? (
    <CanceledBox text={texts.canceled} onretry={() => void batch.retry()} />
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
