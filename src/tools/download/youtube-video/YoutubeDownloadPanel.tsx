import { Select } from '../../../common/controls';
import { PreferenceRow } from '../../kit/Preferences';
import { Spinner } from '../../kit/Pills';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { videoPagePattern } from '../shared/addresses';
import { AUDIO_QUALITIES } from '../shared/audioQualities';
import { DownloadFolderRow } from '../shared/DownloadFolderRow';
import { highestOf } from '../shared/formats';
import { VideoSitePanel } from '../shared/VideoSitePanel';
import { loadYoutubeVideo, youtubeVideo } from './youtubeVideoTool';

export default function YoutubeDownloadPanel({ tool }: ToolPanelProps) {
  const { options } = useToolState(youtubeVideo.runner.state);
  const info = useToolState(youtubeVideo.info);
  const set = youtubeVideo.runner.setOptions.bind(youtubeVideo.runner);
  const choices = info.loaded?.choices ?? [];
  const heights = choices.find((choice) => choice.container === options.format)?.heights ?? [];

  return (
    <VideoSitePanel
      tool={tool}
      download={youtubeVideo}
      pattern={videoPagePattern}
      load={loadYoutubeVideo}
      closeMark
      waiting={
        choices.length === 0 ? (
          <>
            <Spinner size={20} />
            Loading formats...
          </>
        ) : undefined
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
            set({ format: String(format), videoQuality: highestOf(choices, String(format)) })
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
    </VideoSitePanel>
  );
}
