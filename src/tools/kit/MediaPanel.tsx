import type { ReactNode } from 'react';
import { Feature } from '../../common/Feature';
import type { IconName } from '../../common/icons';
import type { ToolPanelProps } from '../panel';
import { openFiles } from './BatchPanel';
import { CancelButton, CompletionActions, ProcessButton } from './Buttons';
import { Dropzone } from './Dropzone';
import { FileList } from './FileList';
import { allEndedWithout, overallProgress } from './media';
import { MediaRow } from './MediaRow';
import { FileCount, Loading, MediaCompletion, Notice } from './Pills';
import { PreferencePane } from './Preferences';
import type { JobRunner } from './runner';
import { useToolState } from './toolState';

export interface MediaTexts {
  /** The start button, and what it reads while running (followed by the percentage). */
  readonly verb: string;
  readonly busy: string;
  /** The completion pill: "N <type>s <action>." with the sizes saved. */
  readonly type: string;
  readonly action: string;
  /** The box of a run whose every job ended without a result. */
  readonly canceled: string;
  /** The dialog's filter name. */
  readonly filterName: string;
}

export interface MediaPanelProps<O extends object> extends ToolPanelProps {
  batch: JobRunner<O>;
  texts: MediaTexts;
  /** The option rows of the form. */
  options: ReactNode;
  /** The form's title; none for a form without one. */
  title?: string | null;
  /** Rows show the video's first frame. */
  pictures?: boolean;
  dropIcon?: IconName;
  /** What a row shows after its arrow besides the new size (the target). */
  target?: (options: O) => string | undefined;
  /** The percentage counts the supported rows only (else every listed row). */
  progressOfSupported?: boolean;
  /** Reads "Preparing..." until the percentage is above 0. */
  preparing?: boolean;
  /** The pill of a finished run that made outputs, instead of the sizes saved. */
  completion?: (made: number) => ReactNode;
  /** Further reasons to keep the start button disabled (a run needs a target). */
  blocked?: boolean;
  /** After a row was removed. */
  onremoved?: () => void;
}

/**
 * The panel of a video or audio tool: one job per supported file at once, each row with its
 * progress and stop button, "Cancel" for all, and after the run the sizes saved, the outputs
 * or, when every job ended without a result, the canceled box with "Try again".
 */
export function MediaPanel<O extends { readonly outputFolder: string }>(props: MediaPanelProps<O>) {
  const { batch, texts } = props;
  const state = useToolState(batch.state);
  const take = (paths: string[], autoStart?: boolean) => void batch.handleFiles(paths, autoStart);
  const runnable = batch.runnable(state.files);
  const outputs = state.outputFiles.length;
  const percentage = props.progressOfSupported
    ? overallProgress(runnable, runnable.length)
    : overallProgress(state.files);
  const busy =
    props.preparing === true && percentage === 0 ? 'Preparing...' : `${texts.busy} ${percentage}%`;

  const foot = !state.processComplete ? (
    <FileCount count={state.files.length} />
  ) : outputs === 0 ? null : props.completion === undefined ? (
    <MediaCompletion
      type={texts.type}
      action={texts.action}
      fileCount={outputs}
      percentageReduction={state.percentageReduction}
      sizeReduction={state.sizeReduction}
    />
  ) : (
    props.completion(outputs)
  );
  const notices = state.notices.map((notice) => <Notice key={notice.text} {...notice} />);
  const target = props.target?.(state.options);

  return (
    <Feature name={props.tool.id} onFiles={take}>
      <div className="view-pane p-3 pt-1" data-panel={props.tool.id}>
        {state.files.length === 0 ? (
          state.loading ? (
            <Loading />
          ) : (
            <Dropzone
              icon={props.dropIcon}
              notices={notices}
              onclick={() =>
                void openFiles(take, texts.filterName, batch.spec.files?.extensions ?? [])
              }
            />
          )
        ) : (
          <FileList
            foot={
              <>
                {notices}
                {foot}
              </>
            }
          >
            {state.files.map((file) => (
              <MediaRow
                key={file.path}
                file={file}
                supported={batch.isSupported(file)}
                picture={props.pictures === true}
                target={target}
                processing={state.processing}
                running={state.running.includes(file.path)}
                onstop={() => batch.stop(file.path)}
                onremove={() => {
                  batch.removeItem(file.path);
                  props.onremoved?.();
                }}
              />
            ))}
          </FileList>
        )}
        <PreferencePane
          title={props.title}
          actions={
            state.processComplete ? (
              <CompletionActions
                folder={state.options.outputFolder}
                files={state.outputFiles}
                onreset={() => batch.reset()}
                canceled={
                  allEndedWithout(runnable)
                    ? { text: texts.canceled, onretry: () => void batch.retry() }
                    : undefined
                }
              />
            ) : (
              <div className="flex flex-col gap-3">
                <ProcessButton
                  verb={texts.verb}
                  busy={busy}
                  processing={state.processing}
                  disabled={!batch.canRun(state) || props.blocked === true}
                  onclick={() => void batch.run()}
                />
                {state.processing ? <CancelButton onclick={() => batch.stopAll()} /> : null}
              </div>
            )
          }
        >
          {props.options}
        </PreferencePane>
      </div>
    </Feature>
  );
}
