// The audio engine.
export { convertAudio, optimizeAudio, SUPPORTED_AUDIO_FORMATS } from './operations';
export type { ConvertAudioOptions } from './operations';
export type {
  MediaTransformHandle,
  MediaTransformOptions,
  MediaTransformProgress,
} from '../video/types';
