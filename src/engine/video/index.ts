// The video engine.
export { changeVideoSpeed, convertVideo, optimizeVideo, trimVideo } from './operations';
export type { ConvertVideoOptions, SpeedVideoOptions, TrimVideoOptions } from './operations';
export { getVideoDuration } from './duration';
export { getThumbnail } from './thumbnail';
export {
  COMMON_AUDIO_FORMATS,
  convertToMinutes,
  convertToSeconds,
  durationToSeconds,
  formatDuration,
  getFfmpegCodecs,
  getFormatCodecs,
  SUPPORTED_VIDEO_FORMATS,
} from './tables';
export type { Item } from './tables';
export type * from './types';
