import { useEffect, useMemo } from 'react';
import { Feature } from '../../../common/Feature';
import { Select } from '../../../common/controls';
import { Icon } from '../../../common/icons';
import { serviceSetting } from '../../../common/serviceSettings';
import { PreferencePane, PreferenceRow } from '../../kit/Preferences';
import { Spinner } from '../../kit/Pills';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { AddressField } from '../shared/AddressField';
import { passes, videoPagePattern } from '../shared/addresses';
import { AUDIO_QUALITIES } from '../shared/audioQualities';
import { DownloadActions } from '../shared/DownloadActions';
import { DownloadFolderRow } from '../shared/DownloadFolderRow';
import { highestOf } from '../shared/formats';
import { downloadButtonLabel } from '../shared/labels';
import { SidePane } from '../shared/SidePane';
import { VideoPreview } from '../shared/VideoPreview';
import { loadYoutubeVideo, youtubeVideo } from './youtubeVideoTool';

export default function YoutubeDownloadPanel({ tool }: ToolPanelProps) {
  const state = useToolState(youtubeVideo.runner.state);
  const info = useToolState(youtubeVideo.info);
  const pattern = useMemo(() => videoPagePattern(serviceSetting('VIDEO_PLATFORM_DOMAIN')), []);
  useEffect(() => youtubeVideo.shown(), []);
  const { options, address } = state;
  const set = youtubeVideo.runner.setOptions.bind(youtubeVideo.runner);
  const choices = info.loaded?.choices ?? [];
  const heights = choices.find((choice) => choice.container === options.format)?.heights ?? [];

  const oninput = (value: string) => {
    youtubeVideo.setAddress(value);
    if (passes(value, pattern)) void loadYoutubeVideo(value);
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
          onclear={() => youtubeVideo.reset()}
        />
        <div className="flex min-h-0 flex-1 gap-4">
          <div className="min-w-0 flex-1">
            <VideoPreview address={address} known={info.loaded} />
          </div>
          {address === '' ? (
            <SidePane>No video selected</SidePane>
          ) : choices.length === 0 ? (
            <SidePane>
              <Spinner size={20} />
              Loading formats...
            </SidePane>
          ) : (
            <PreferencePane
              actions={
                <DownloadActions
                  runner={youtubeVideo.runner}
                  label={downloadButtonLabel(state)}
                  closeMark
                  onreset={() => youtubeVideo.reset()}
                />
              }
            >
              <PreferenceRow label="Output format">
                <Select
                  items={choices.map(({ container }) => ({
                    label: container.toUpperCase(),
                    value: container,
                  }))}
                  value={options.format}
                  onchange={(format) =>
                    set({
                      format: String(format),
                      videoQuality: highestOf(choices, String(format)),
                    })
                  }
                />
              </PreferenceRow>
              <PreferenceRow label="Video quality">
                <Select
                  items={heights.map((height) => ({ label: `${height}p`, value: height }))}
                  value={options.videoQuality}
                  onchange={(videoQuality) => set({ videoQuality: String(videoQuality) })}
                />
              </PreferenceRow>
              <PreferenceRow label="Audio quality">
                <Select
                  items={AUDIO_QUALITIES}
                  value={options.audioQuality}
                  onchange={(audioQuality) => set({ audioQuality: String(audioQuality) })}
                />
              </PreferenceRow>
              <DownloadFolderRow
                value={options.outputFolder}
                resets={info.resets}
                onchange={(outputFolder) => set({ outputFolder })}
              />
            </PreferencePane>
          )}
        </div>
      </div>
    </Feature>
  );
}
