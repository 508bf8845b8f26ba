// The video-site downloads.
export { downloadVideo, downloadYoutubeAudio, downloadYoutubeVideo } from './downloads';
export { getYoutubeVideoInfo } from './info';
export { cleanTitle, secondsToHms } from './names';
export type { DownloadCallbacks, DownloadHandle, YoutubeVideoInfo } from './types';
