// The sound the video-site downloads ask yt-dlp for.
export const AUDIO_QUALITIES = [
  { label: 'High', value: 'bestaudio' },
  { label: 'Medium', value: 'bestaudio[abr>=128]' },
  { label: 'Low', value: 'bestaudio[abr<=64]' },
];
