// The video platform's download panels: the address field with the platform's mark, the preview
// beside the tool's own option rows, and the download actions under them. The tools differ only
// in their rows, the button's wording and what the side shows before the rows can be offered.
import { useEffect, useMemo, type ReactNode } from 'react';
import { Feature } from '../../../common/Feature';
import { Icon } from '../../../common/icons';
import { serviceSetting } from '../../../common/serviceSettings';
import { PreferencePane } from '../../kit/Preferences';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { AddressField } from './AddressField';
import { passes } from './addresses';
import { DownloadActions } from './DownloadActions';
import type { AddressInfo, DownloadTool } from './downloadTool';
import { downloadButtonLabel, type DownloadButtonState } from './labels';
import { SidePane } from './SidePane';
import { VideoPreview } from './VideoPreview';

/** What the platform told of a video: the preview shows it. */
interface Known {
  readonly title: string;
  readonly duration: string;
}

interface VideoSitePanelProps<O extends { readonly outputFolder: string }, I extends Known> {
  readonly tool: ToolPanelProps['tool'];
  readonly download: DownloadTool<O, I>;
  /** The addresses the tool takes, given the platform's domain. */
  readonly pattern: (domain: string | undefined) => RegExp;
  /** Asks the platform about an address the field takes. */
  readonly load: (address: string) => Promise<void>;
  /** What the button's wording adds to the run's state. */
  readonly label?: Omit<DownloadButtonState, 'processing' | 'progress'>;
  readonly closeMark: boolean;
  /** Shown instead of the rows while they cannot be offered yet. */
  readonly waiting?: ReactNode;
  /** The tool's option rows. */
  readonly children: ReactNode;
}

export function VideoSitePanel<O extends { readonly outputFolder: string }, I extends Known>(
  props: VideoSitePanelProps<O, I>,
) {
  const { tool, download } = props;
  const state = useToolState(download.runner.state);
  const info: AddressInfo<I> = useToolState(download.info);
  const toPattern = props.pattern;
  const pattern = useMemo(() => toPattern(serviceSetting('VIDEO_PLATFORM_DOMAIN')), [toPattern]);
  useEffect(() => download.shown(), [download]);
  const { address } = state;

  const oninput = (value: string) => {
    download.setAddress(value);
    if (passes(value, pattern)) void props.load(value);
  };

  return (
    <Feature name={tool.id}>
      <div className="view-pane flex-col p-3 pt-1" data-panel={tool.id}>
        <AddressField
          mark={<Icon name="youtube-logo" size={22} class="text-red-500" />}
          value={address}
          pattern={pattern}
          placeholder="Paste your video link here"
          processing={state.processing}
          progress={state.progress}
          oninput={oninput}
          onclear={() => download.reset()}
        />
        <div className="flex min-h-0 flex-1 gap-4">
          <div className="min-w-0 flex-1">
            <VideoPreview address={address} known={info.loaded} />
          </div>
          {address === '' ? (
            <SidePane>No video selected</SidePane>
          ) : props.waiting !== undefined ? (
            <SidePane>{props.waiting}</SidePane>
          ) : (
            <PreferencePane
              actions={
                <DownloadActions
                  runner={download.runner}
                  label={downloadButtonLabel({ ...state, ...props.label })}
                  closeMark={props.closeMark}
                  onreset={() => download.reset()}
                />
              }
            >
              {props.children}
            </PreferencePane>
          )}
        </div>
      </div>
    </Feature>
  );
}
