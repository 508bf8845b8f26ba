import { Select } from '../../../common/controls';
import { PreferenceRow } from '../../kit/Preferences';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { audioPagePattern } from '../shared/addresses';
import { AUDIO_QUALITIES } from '../shared/audioQualities';
import { DownloadFolderRow } from '../shared/DownloadFolderRow';
import { VideoSitePanel } from '../shared/VideoSitePanel';
import { loadYoutubeMp3, youtubeMp3 } from './youtubeMp3Tool';

export default function YoutubeToMp3Panel({ tool }: ToolPanelProps) {
  const { options } = useToolState(youtubeMp3.runner.state);
  const info = useToolState(youtubeMp3.info);
  const set = youtubeMp3.runner.setOptions.bind(youtubeMp3.runner);

  return (
    <VideoSitePanel
      tool={tool}
      download={youtubeMp3}
      pattern={audioPagePattern}
      load={loadYoutubeMp3}
      label={{ extracts: true, waitsForTitle: info.loaded === undefined }}
      closeMark={false}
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
    </VideoSitePanel>
  );
}
