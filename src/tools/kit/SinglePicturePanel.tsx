import { useEffect, useState, type ReactNode } from 'react';
import { Feature } from '../../common/Feature';
import { SUPPORTED_IMAGE_FORMATS } from '../../engine/formats';
import type { ToolPanelProps } from '../panel';
import { openFiles } from './BatchPanel';
import { CompletionActions, ProcessButton } from './Buttons';
import { Dropzone } from './Dropzone';
import { FolderRow } from './FolderRow';
import { MessageTab, Notice } from './Pills';
import { PreferencePane } from './Preferences';
import { ReplaceAndSuffix } from './ReplaceAndSuffix';
import type { SinglePictureTool } from './singlePicture';
import { useToolState } from './toolState';

export interface AreaSize {
  readonly width: number;
  readonly height: number;
}

/**
 * The size of the element the returned ref is set on, followed as the window is resized, and
 * whether a resize is going on (until 200 ms after its last step). The element may come and
 * go with the picture: the ref follows it.
 */
export function useAreaSize(): [(element: HTMLDivElement | null) => void, AreaSize, boolean] {
  const [element, setElement] = useState<HTMLDivElement | null>(null);
  const [size, setSize] = useState<AreaSize>({ width: 0, height: 0 });
  const [resizing, setResizing] = useState(false);
  useEffect(() => {
    if (element === null) return undefined;
    let settle: ReturnType<typeof setTimeout> | undefined;
    let first = true;
    const observer = new ResizeObserver(([entry]) => {
      if (entry === undefined) return;
      setSize({ width: entry.contentRect.width, height: entry.contentRect.height });
      if (first) {
        first = false;
        return;
      }
      setResizing(true);
      clearTimeout(settle);
      settle = setTimeout(() => setResizing(false), 200);
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
      clearTimeout(settle);
    };
  }, [element]);
  return [setElement, size, resizing];
}

export interface SinglePicturePanelProps<E> extends ToolPanelProps {
  single: SinglePictureTool<E>;
  /** The preview, drawn into the measured area. */
  preview: (area: AreaSize, resizing: boolean) => ReactNode;
  /** The buttons under the preview. */
  controls: ReactNode;
  /** Why Save is off although a picture is shown (it cannot be drawn here). */
  blocked?: string;
}

/** The frame of a one-picture tool: preview and controls at the left, the form at the right. */
export function SinglePicturePanel<E>(props: SinglePicturePanelProps<E>) {
  const { single: tool } = props;
  const state = useToolState(tool.state);
  const [areaRef, area, resizing] = useAreaSize();
  // Routed files name the preset they came under.
  const take = (paths: string[], autoStart?: boolean, intake?: string) =>
    void tool.handleFiles(paths, autoStart === true, intake);
  const file = state.files[0];
  const [shown] = state.notices;
  const notice = shown === undefined ? undefined : <Notice {...shown} />;

  return (
    <Feature name={props.tool.id} actions={props.tool.presets} onFiles={take}>
      <div className="view-pane p-3 pt-1" data-panel={tool.spec.id}>
        {file === undefined ? (
          <Dropzone
            notices={notice}
            onclick={() => void openFiles(take, 'Images', SUPPORTED_IMAGE_FORMATS)}
          />
        ) : (
          <div className="flex min-w-0 flex-1 flex-col gap-2">
            <div className="flex items-center justify-between gap-2 text-sm">
              <span className="truncate" title={file.path} data-file={file.path}>
                {file.name}
              </span>
              <button
                type="button"
                className="extra-action px-3! py-1! text-xs!"
                disabled={state.processing}
                onClick={() => {
                  tool.reset(false);
                  tool.removeItem(file.path);
                }}
              >
                Remove
              </button>
            </div>
            <div
              ref={areaRef}
              className="image-grid relative min-h-0 flex-1 overflow-hidden rounded-md border border-white/10"
            >
              {props.preview(area, resizing)}
            </div>
            <div className="flex items-center justify-center gap-3">{props.controls}</div>
            {notice === undefined ? null : <div className="flex justify-center">{notice}</div>}
          </div>
        )}
        <PreferencePane
          actions={
            state.processComplete ? (
              <>
                {state.note === undefined ? null : (
                  <MessageTab message={state.note} class="text-yellow-200" />
                )}
                <CompletionActions files={state.outputFiles} onreset={() => tool.reset()} />
              </>
            ) : (
              <>
                <ProcessButton
                  verb="Save"
                  busy="Saving..."
                  processing={state.processing}
                  disabled={!tool.canRun(state)}
                  onclick={() => void tool.run()}
                />
                {state.failure === undefined ? null : (
                  <MessageTab message={state.failure} class="text-red-300" />
                )}
                {props.blocked === undefined || state.processing ? null : (
                  <MessageTab message={props.blocked} class="text-yellow-200" />
                )}
              </>
            )
          }
        >
          <FolderRow
            value={state.options.outputFolder}
            onchange={(outputFolder) => tool.setOptions({ outputFolder })}
          />
          <ReplaceAndSuffix
            options={state.options}
            plural={false}
            set={(change) => tool.setOptions(change)}
          />
        </PreferencePane>
      </div>
    </Feature>
  );
}
