// The video-site downloads.
export { downloadVideo, downloadYoutubeAudio, downloadYoutubeVideo } from './downloads';
export { getYoutubeVideoInfo } from './info';
export { cleanTitle, secondsToHms, titleStem } from './names';
export { getVideoFormats, getVideoInfo, getVideoThumbnail } from './sites';
export type { VideoInfo } from './sites';
export type { DownloadCallbacks, DownloadHandle, YoutubeVideoInfo } from './types';
