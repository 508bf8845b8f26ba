// Small media files made by the Debian tools for the engine tests, and what those tools say
// about the engine's outputs.

import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';

const run = (program, args) => execFileSync(program, args, { encoding: 'utf8' });

export const magick = (...args) => run('/usr/bin/convert-im6.q16', args);

/** identify's format, width and height of the first image, e.g. ["WEBP", 40, 20]. */
export function identify(path) {
  const [format, width, height] = run('/usr/bin/identify-im6.q16', ['-format', '%m %w %h\n', path])
    .split('\n')[0]
    .split(' ');
  return [format, Number(width), Number(height)];
}

/** The sizes of every image in a file (an icon holds several). */
export const frameSizes = (path) =>
  run('/usr/bin/identify-im6.q16', ['-format', '%wx%h\n', path]).trim().split('\n');

/** Codec of the first video (or audio) stream and the container's duration in seconds. */
export function probe(path, stream = 'v:0') {
  const out = JSON.parse(
    run('/usr/bin/ffprobe', [
      '-v',
      'error',
      '-select_streams',
      stream,
      '-show_entries',
      'stream=codec_name,width,height:format=duration',
      '-of',
      'json',
      path,
    ]),
  );
  return {
    codec: out.streams[0]?.codec_name,
    width: out.streams[0]?.width,
    duration: Number(out.format.duration),
  };
}

const H264 = ['-c:v', 'libx264', '-pix_fmt', 'yuv420p'];

/**
 * A clip of `seconds` with a test picture of `size` at `rate` and a tone, encoded by ffmpeg:
 * H.264 4:2:0 and AAC unless `video` and `audio` give other encoders' arguments; `sound: false`
 * leaves the tone out.
 */
export function clip(
  path,
  seconds,
  { size = '320x240', rate = 25, sound = true, video = H264, audio = ['-c:a', 'aac'] } = {},
) {
  const tone = sound ? ['-f', 'lavfi', '-i', `sine=frequency=440:duration=${seconds}`] : [];
  run('/usr/bin/ffmpeg', [
    '-v',
    'error',
    '-y',
    '-f',
    'lavfi',
    '-i',
    `testsrc=size=${size}:rate=${rate}:duration=${seconds}`,
    ...tone,
    ...video,
    ...(sound ? [...audio, '-shortest'] : []),
    path,
  ]);
}

export function tone(path, seconds) {
  run('/usr/bin/ffmpeg', [
    '-v',
    'error',
    '-y',
    '-f',
    'lavfi',
    '-i',
    `sine=frequency=440:duration=${seconds}`,
    path,
  ]);
}

/** Puts an EXIF segment holding only `orientation` right after the JPEG's start marker. */
export function tagOrientation(path, orientation) {
  const jpeg = readFileSync(path);
  // A big-endian TIFF header with IFD0 at 8, one entry (Orientation, SHORT, 1) and no next IFD.
  const tiff = Buffer.from([
    0x4d,
    0x4d,
    0x00,
    0x2a,
    0x00,
    0x00,
    0x00,
    0x08,
    0x00,
    0x01,
    0x01,
    0x12,
    0x00,
    0x03,
    0x00,
    0x00,
    0x00,
    0x01,
    0x00,
    orientation,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
  ]);
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'binary'), tiff]);
  const segment = Buffer.concat([
    Buffer.from([0xff, 0xe1, (body.length + 2) >> 8, (body.length + 2) & 0xff]),
    body,
  ]);
  writeFileSync(path, Buffer.concat([jpeg.subarray(0, 2), segment, jpeg.subarray(2)]));
}

/**
 * A JPEG whose EXIF orientation tag is 6 (the camera was turned: show it rotated 90 degrees
 * clockwise), stored `width` x `height`.
 */
export function jpegWithOrientation6(path, width, height) {
  magick('-size', `${width}x${height}`, 'gradient:red-blue', path);
  tagOrientation(path, 6);
}

/** How the stored pixels are turned so that a viewer obeying each orientation tag shows them upright. */
const STORED = {
  1: [],
  2: ['-flop'],
  3: ['-rotate', '180'],
  5: ['-transpose'],
  6: ['-rotate', '-90'],
  8: ['-rotate', '90'],
};

/**
 * A photo as a camera lying in some position stores it: upright it is `width` x `height`, blue
 * with a red top-left quarter; its pixels are stored turned and tagged with `orientation`.
 */
export function orientedPhoto(path, orientation, width, height) {
  magick(
    '-size',
    `${width}x${height}`,
    'xc:blue',
    '-fill',
    'red',
    '-draw',
    `rectangle 0,0 ${width / 2 - 1},${height / 2 - 1}`,
    ...STORED[orientation],
    '-quality',
    '95',
    path,
  );
  tagOrientation(path, orientation);
}

/**
 * The picture as a viewer shows it (turned by its orientation tag): format, size, and the
 * colour of each quarter, top-left first ("red", "blue" or the channels when neither).
 */
export function asShown(path) {
  const quarter = (x, y) =>
    `%[fx:int(255*p{${x}*w,${y}*h}.r)],%[fx:int(255*p{${x}*w,${y}*h}.g)],%[fx:int(255*p{${x}*w,${y}*h}.b)]`;
  const text = run('/usr/bin/convert-im6.q16', [
    `${path}[0]`,
    '-auto-orient',
    '-colorspace',
    'sRGB',
    '-format',
    `%m %wx%h ${quarter(0.25, 0.25)} ${quarter(0.75, 0.25)} ${quarter(0.25, 0.75)} ${quarter(0.75, 0.75)}`,
    'info:',
  ]);
  const [format, size, ...quarters] = text.trim().split(' ');
  const name = (rgb) => {
    const [r, g, b] = rgb.split(',').map(Number);
    if (r > 180 && g < 80 && b < 80) return 'red';
    if (b > 180 && r < 80 && g < 80) return 'blue';
    return rgb;
  };
  return { format, size, quarters: quarters.map(name) };
}

/** A PDF of `pages` pages made by Ghostscript. */
export function pdf(path, pages) {
  const ps = Array.from(
    { length: pages },
    (_, i) =>
      `/Helvetica findfont 24 scalefont setfont 72 720 moveto (Page ${i + 1}) show showpage`,
  ).join('\n');
  execFileSync(
    '/usr/bin/gs',
    ['-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=pdfwrite', `-sOutputFile=${path}`, '-'],
    { input: ps },
  );
}

/** A still AVIF picture: ImageMagick 6 writes none, ffmpeg's AV1 encoder does. */
export function avif(path) {
  run('/usr/bin/ffmpeg', [
    '-v',
    'error',
    '-y',
    '-f',
    'lavfi',
    '-i',
    'color=c=blue:s=40x20',
    '-frames:v',
    '1',
    '-c:v',
    'libaom-av1',
    '-still-picture',
    '1',
    path,
  ]);
}

/** A tone of `seconds` with a cover picture (an attached JPEG, as music files carry it). */
export function toneWithCover(path, seconds) {
  run('/usr/bin/ffmpeg', [
    '-v',
    'error',
    '-y',
    '-f',
    'lavfi',
    '-i',
    `sine=frequency=440:duration=${seconds}`,
    '-f',
    'lavfi',
    '-i',
    'color=c=red:s=64x64:d=0.04',
    '-map',
    '0:a',
    '-map',
    '1:v',
    '-frames:v',
    '1',
    '-c:v',
    'mjpeg',
    '-disposition:v',
    'attached_pic',
    path,
  ]);
}

/** `seconds` of silence. */
export function silence(path, seconds) {
  run('/usr/bin/ffmpeg', [
    '-v',
    'error',
    '-y',
    '-f',
    'lavfi',
    '-i',
    `anullsrc=r=44100:cl=stereo:d=${seconds}`,
    path,
  ]);
}

/** The kind and codec of every stream, e.g. ["audio mp3", "video mjpeg"]. */
export function streams(path) {
  return run('/usr/bin/ffprobe', [
    '-v',
    'error',
    '-show_entries',
    'stream=codec_type,codec_name',
    '-of',
    'csv=p=0',
    path,
  ])
    .trim()
    .split('\n')
    .map((line) => line.split(',').reverse().join(' '));
}
