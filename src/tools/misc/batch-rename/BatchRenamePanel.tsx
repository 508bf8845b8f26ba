import { Feature } from '../../../common/Feature';
import { Icon } from '../../../common/icons';
import { openFiles } from '../../kit/BatchPanel';
import { ProcessButton } from '../../kit/Buttons';
import { Dropzone } from '../../kit/Dropzone';
import { FileList } from '../../kit/FileList';
import { CompletionPill, FileCount, Loading, Notice } from '../../kit/Pills';
import { PreferencePane } from '../../kit/Preferences';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { batchRenameTool, syncFiles } from './batchRenameTool';
import { RenameForm } from './RenameForm';
import { RenameRow } from './RenameRow';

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
                onremove={() => tool.removeItem(file.path)}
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
