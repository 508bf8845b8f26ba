/**
 * The icon set: one SVG file per name in this folder, each a 24 x 24 white stroke drawing.
 * Pages show them with `Icon`, which tints them with the text colour.
 */
export const iconNames = [
  'accessibility',
  'account',
  'actions',
  'audio-list',
  'audio',
  'backward',
  'bug',
  'check',
  'checklist-sparkle',
  'clapperboard',
  'crop',
  'discord',
  'fast-forward',
  'feather-sparkle',
  'file-audio',
  'flip',
  'font',
  'forward',
  'hash',
  'image-gallery',
  'image-sparkle',
  'image-stack',
  'image',
  'instagram-logo',
  'link',
  'linkedin-logo',
  'lock',
  'media-library-sparkle',
  'media-library',
  'media-play',
  'media-stack-sparkle',
  'message',
  'mic-sparkle',
  'note',
  'pdf-compress',
  'pdf-convert',
  'pdf-merge',
  'pdf-split',
  'pdf',
  'pencil-sparkle',
  'playlist',
  'raw-image',
  'reddit-logo',
  'rename',
  'reset',
  'resize',
  'rewrite',
  'rotate',
  'settings',
  'settings2',
  'settings3',
  'stars',
  'telegram',
  'text-arrow-down',
  'text-arrow-up',
  'text-sparkle',
  'tiktok-logo',
  'tiktok',
  'translate',
  'tumblr-logo',
  'video',
  'write',
  'youtube-download',
  'youtube-logo',
  'youtube-mp3',
] as const;

export type IconName = (typeof iconNames)[number];

// Vite turns every file into a hashed asset URL; the map is keyed by the file's own path.
const urls = import.meta.glob<string>('./*.svg', { query: '?url', import: 'default', eager: true });

/** The URL under which the page loads the icon's picture. */
export function iconUrl(name: IconName): string {
  return urls[`./${name}.svg`] ?? '';
}
