import type { ReactNode } from 'react';
import { Feature } from '../../common/Feature';
import type { IconName } from '../../common/icons';
import { dialog } from '../../framework';
import type { ToolPanelProps } from '../panel';
import type { ListedFile } from './files';
import type { JobRunner } from './runner';
import { useToolState } from './toolState';
import { CompletionActions, ProcessButton } from './Buttons';
import { Dropzone } from './Dropzone';
import { FileList, FileRow } from './FileList';
import { FileCount, Loading, MediaCompletion, MessageTab, Notice, PdfCompletion } from './Pills';
import { PreferencePane } from './Preferences';

export interface BatchTexts {
  /** The process button, and what it reads while running. */
  readonly verb: string;
  readonly busy: string;
  /** The completion pill: "N <type>s <action>." */
  readonly type: string;
  readonly action: string;
  /** Shown instead of the pill when no file could be processed; none leaves the pill empty. */
  readonly failure?: string;
  /** The dialog's filter name and extensions. */
  readonly filterName: string;
}

export interface BatchPanelProps<O extends object> extends ToolPanelProps {
  batch: JobRunner<O>;
  texts: BatchTexts;
  /** The option rows of the form. */
  options: ReactNode;
  /** What a finished row shows after its arrow. */
  target?: (file: ListedFile, options: O) => string | undefined;
  rawPicture?: (file: ListedFile) => boolean;
  showExtension?: boolean;
  /** Rows show the size of what their job made (not for documents). */
  showNewSize?: boolean;
  /** Why the tool refuses a listed file of its kind, shown across its row. */
  refusal?: string;
  /** The drop zone's picture. */
  dropIcon?: IconName;
  /**
   * A tool that makes documents: the pill counts the files that gave a result, with this word
   * ("3 PDFs merged."), and shows nothing when none did.
   */
  pdfAction?: string;
  /** Further reasons to keep the process button disabled. */
  blocked?: boolean;
  /** What keeps the listed files from a run, shown under the list. */
  warnings?: readonly string[];
  /** Draws a listed file its own way (the tools whose jobs report progress). */
  row?: (file: ListedFile) => ReactNode;
  /** The action area of a tool that is not complete, instead of its process button. */
  actions?: ReactNode;
  /** What the action area of a run without outputs shows above "Reset". */
  noOutputs?: ReactNode;
}

/**
 * Opens the file dialog for the tool's kinds of file (any file without `extensions`) and takes
 * the chosen ones in.
 */
export async function openFiles(
  onFiles: (paths: string[]) => unknown,
  name?: string,
  extensions: readonly string[] = [],
): Promise<void> {
  const filters =
    name === undefined || extensions.length === 0 ? [] : [{ name, extensions: [...extensions] }];
  const chosen = await dialog.open({ multiple: true, directory: false, filters }).catch(() => null);
  if (chosen !== null && chosen.length > 0) void onFiles(chosen);
}

/** The panel of a batch tool: the file list at the left, the form and actions at the right. */
export function BatchPanel<O extends { readonly outputFolder: string }>(props: BatchPanelProps<O>) {
  const { batch, texts } = props;
  const state = useToolState(batch.state);
  const take = (paths: string[], autoStart?: boolean) => void batch.handleFiles(paths, autoStart);
  const outputs = state.outputFiles.length;
  const listed = state.files.length;

  const done = state.files.filter((file) => file.completed && file.error === undefined).length;
  const foot = !state.processComplete ? (
    <>
      {state.failure === undefined ? null : (
        // A failure can run to several lines: a box, not a pill.
        <MessageTab
          message={state.failure}
          class="max-w-full break-words rounded-lg! text-left text-red-300"
        />
      )}
      <FileCount count={listed} />
    </>
  ) : props.pdfAction !== undefined ? (
    done > 0 ? (
      <PdfCompletion count={done} action={props.pdfAction} />
    ) : texts.failure === undefined ? null : (
      <MessageTab message={texts.failure} class="text-red-300" />
    )
  ) : outputs > 0 ? (
    // Only the files that made an output count as done.
    <MediaCompletion
      type={texts.type}
      action={texts.action}
      fileCount={outputs}
      percentageReduction={state.percentageReduction}
      sizeReduction={state.sizeReduction}
    />
  ) : texts.failure === undefined ? null : (
    <MessageTab message={texts.failure} class="text-red-300" />
  );

  const notices = [
    ...state.notices.map((notice) => <Notice key={notice.text} {...notice} />),
    ...(props.warnings ?? []).map((text) => <Notice key={text} text={text} />),
  ];

  return (
    <Feature name={props.tool.id} actions={props.tool.presets} onFiles={take}>
      <div className="view-pane p-3 pt-1" data-panel={props.tool.id}>
        {listed === 0 ? (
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
            {state.files.map((file) =>
              props.row !== undefined ? (
                props.row(file)
              ) : (
                <FileRow
                  key={file.path}
                  file={file}
                  supported={batch.isSupported(file)}
                  rawPicture={props.rawPicture?.(file)}
                  target={props.target?.(file, state.options)}
                  showExtension={props.showExtension}
                  showNewSize={props.showNewSize}
                  badge={batch.isRefused(file) ? props.refusal : undefined}
                  running={state.running.includes(file.path)}
                  onremove={() => batch.removeItem(file.path)}
                />
              ),
            )}
          </FileList>
        )}
        <PreferencePane
          actions={
            state.processComplete ? (
              <CompletionActions
                files={state.outputFiles}
                instead={props.noOutputs}
                onreset={() => batch.reset()}
              />
            ) : props.actions !== undefined ? (
              props.actions
            ) : (
              <ProcessButton
                verb={texts.verb}
                busy={texts.busy}
                processing={state.processing}
                disabled={!batch.canRun(state) || props.blocked === true}
                onclick={() => void batch.run()}
              />
            )
          }
        >
          {props.options}
        </PreferencePane>
      </div>
    </Feature>
  );
}
