import { useEffect } from 'react';
import { Feature } from '../../../common/Feature';
import { Icon, type IconName } from '../../../common/icons';
import { Globe } from '../../kit/glyphs';
import { PreferencePane } from '../../kit/Preferences';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { AddressField } from '../shared/AddressField';
import { passes, WEB_PAGE_PATTERN } from '../shared/addresses';
import { DownloadActions } from '../shared/DownloadActions';
import { DownloadFolderRow } from '../shared/DownloadFolderRow';
import { downloadButtonLabel } from '../shared/labels';
import { VideoFacts } from '../shared/VideoPreview';
import { loadOtherVideo, otherDownload } from './otherDownloadTool';

const SITES: readonly { readonly name: string; readonly icon: IconName }[] = [
  { name: 'TikTok', icon: 'tiktok-logo' },
  { name: 'Instagram', icon: 'instagram-logo' },
  { name: 'Reddit', icon: 'reddit-logo' },
  { name: 'LinkedIn', icon: 'linkedin-logo' },
  { name: 'Tumblr', icon: 'tumblr-logo' },
];

export default function OtherDownloadPanel({ tool }: ToolPanelProps) {
  const state = useToolState(otherDownload.runner.state);
  const info = useToolState(otherDownload.info);
  useEffect(() => otherDownload.shown(), []);
  const { address } = state;
  const known = info.loaded;

  const oninput = (value: string) => {
    otherDownload.setAddress(value);
    if (passes(value, WEB_PAGE_PATTERN)) void loadOtherVideo(value);
  };

  return (
    <Feature name={tool.id}>
      <div className="view-pane flex-col gap-3 p-3 pt-1" data-panel={tool.id}>
        <div className="flex flex-wrap items-center gap-2 text-xs text-white/60">
          <span>Download video from the following websites:</span>
          {SITES.map((site) => (
            <Icon
              key={site.name}
              name={site.icon}
              size={18}
              title={site.name}
              class="text-white/80"
            />
          ))}
          <span>...and 1000+ more</span>
        </div>
        <AddressField
          mark={<Globe width={18} height={18} className="text-white/60" />}
          value={address}
          pattern={WEB_PAGE_PATTERN}
          placeholder="Paste your video link here"
          processing={state.processing}
          progress={state.progress}
          oninput={oninput}
          onclear={() => otherDownload.reset()}
        />
        {address === '' ? (
          <Note>Paste your video link to get started</Note>
        ) : info.loading ? (
          <Note>Loading video info...</Note>
        ) : known !== undefined ? (
          <div className="flex min-h-0 flex-1 gap-4">
            <div className="flex min-w-0 flex-1 flex-col gap-3">
              <div className="flex aspect-[16/9] w-full items-center justify-center overflow-hidden rounded-md bg-black/40">
                <img
                  src={known.video.thumbnail}
                  alt={known.video.title}
                  className="size-full object-contain"
                  data-thumbnail=""
                />
              </div>
              <VideoFacts known={known.video} />
            </div>
            <PreferencePane
              actions={
                <DownloadActions
                  runner={otherDownload.runner}
                  label={downloadButtonLabel(state)}
                  closeMark
                  onreset={() => otherDownload.reset()}
                />
              }
            >
              <DownloadFolderRow
                value={state.options.outputFolder}
                resets={info.resets}
                onchange={(outputFolder) => otherDownload.runner.setOptions({ outputFolder })}
              />
            </PreferencePane>
          </div>
        ) : info.failure !== undefined ? (
          <p className="line-clamp-3 px-1 text-sm text-red-300" data-load-failure="">
            {info.failure}
          </p>
        ) : null}
      </div>
    </Feature>
  );
}

function Note({ children }: { children: string }) {
  return (
    <div className="flex flex-1 items-center justify-center text-sm text-white/60" data-note="">
      {children}
    </div>
  );
}
