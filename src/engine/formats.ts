// The kinds of file the engine takes, by extension in lower case.

export const SUPPORTED_IMAGE_FORMATS: readonly string[] = [
  'png',
  'webp',
  'jpeg',
  'jpg',
  'ppm',
  'heic',
  'heif',
  'raf',
  'rw2',
  'nef',
  'cr2',
  'dng',
  'avif',
];

/** Camera raw pictures: the web view draws none of them. */
export const RAW_IMAGE_FORMATS: readonly string[] = [
  'raf',
  'cr2',
  'cr3',
  'nef',
  'orf',
  'rw2',
  'nrw',
  'arw',
  'sr2',
  'dng',
];

export const SUPPORTED_VIDEO_FORMATS: readonly string[] = ['mp4', 'mov', 'avi', 'mkv', 'webm'];

export const SUPPORTED_AUDIO_FORMATS: readonly string[] = ['mp3', 'wav', 'm4a', 'aac', 'ogg'];

export const SUPPORTED_PDF_FORMATS: readonly string[] = ['pdf'];

export const SUPPORTED_FONT_FORMATS: readonly string[] = ['ttf', 'otf', 'woff', 'woff2'];
