import { useEffect, useMemo } from 'react';
import { Feature } from '../../../common/Feature';
import { Select } from '../../../common/controls';
import { Icon } from '../../../common/icons';
import { serviceSetting } from '../../../common/serviceSettings';
import { PreferencePane, PreferenceRow } from '../../kit/Preferences';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { AddressField } from '../shared/AddressField';
import { audioPagePattern, passes } from '../shared/addresses';
import { AUDIO_QUALITIES } from '../shared/audioQualities';
import { DownloadActions } from '../shared/DownloadActions';
import { DownloadFolderRow } from '../shared/DownloadFolderRow';
import { downloadButtonLabel } from '../shared/labels';
import { SidePane } from '../shared/SidePane';
import { VideoPreview } from '../shared/VideoPreview';
import { loadYoutubeMp3, youtubeMp3 } from './youtubeMp3Tool';

export default function YoutubeToMp3Panel({ tool }: ToolPanelProps) {
  const state = useToolState(youtubeMp3.runner.state);
  const info = useToolState(youtubeMp3.info);
  const pattern = useMemo(() => audioPagePattern(serviceSetting('VIDEO_PLATFORM_DOMAIN')), []);
  useEffect(() => youtubeMp3.shown(), []);
  const { options, address } = state;
  const set = youtubeMp3.runner.setOptions.bind(youtubeMp3.runner);

  const oninput = (value: string) => {
    youtubeMp3.setAddress(value);
    if (passes(value, pattern)) void loadYoutubeMp3(value);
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
          onclear={() => youtubeMp3.reset()}
        />
        <div className="flex min-h-0 flex-1 gap-4">
          <div className="min-w-0 flex-1">
            <VideoPreview address={address} known={info.loaded} />
          </div>
          {address === '' ? (
            <SidePane>No video selected</SidePane>
          ) : (
            <PreferencePane
              actions={
                <DownloadActions
                  runner={youtubeMp3.runner}
                  label={downloadButtonLabel({
                    ...state,
                    extracts: true,
                    waitsForTitle: info.loaded === undefined,
                  })}
                  closeMark={false}
                  onreset={() => youtubeMp3.reset()}
                />
              }
            >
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
