// Whether a JPEG holds its whole picture. A JPEG cut short still decodes: the decoders only
// warn and fill the missing part with grey, and the grey picture would be reported as done.
// The test walks the file's structure, not the decoders' words: the segments from the start,
// the entropy-coded data after each scan, up to the end-of-image marker. Anything after that
// marker (a phone's appended video, padding) is no part of the picture and is left alone.

const MARKER = 0xff;
const SOI = 0xd8;
const EOI = 0xd9;
const SOS = 0xda;
const TEM = 0x01;
const RST0 = 0xd0;
const RST7 = 0xd7;

/** Markers that stand alone, without a length. */
const standalone = (code: number): boolean =>
  code === TEM || (code >= RST0 && code <= RST7) || code === SOI;

/** Whether the JPEG `bytes` reaches its end-of-image marker through whole segments. */
export function jpegIsComplete(bytes: Uint8Array): boolean {
  if (bytes.length < 4 || bytes[0] !== MARKER || bytes[1] !== SOI) return false;
  let at = 2;
  while (at < bytes.length) {
    if (bytes[at] !== MARKER) return false;
    // Fill bytes before a marker.
    while (at < bytes.length && bytes[at] === MARKER) at += 1;
    if (at >= bytes.length) return false;
    const code = bytes[at] ?? 0;
    at += 1;
    if (code === EOI) return true;
    if (standalone(code)) continue;
    if (at + 2 > bytes.length) return false;
    const length = ((bytes[at] ?? 0) << 8) | (bytes[at + 1] ?? 0);
    if (length < 2) return false;
    at += length;
    if (at > bytes.length) return false;
    if (code === SOS) at = afterScan(bytes, at);
  }
  return false;
}

/** The place of the first marker after the entropy-coded data that begins at `at`. */
function afterScan(bytes: Uint8Array, at: number): number {
  for (let i = at; i + 1 < bytes.length; i++) {
    if (bytes[i] !== MARKER) continue;
    const next = bytes[i + 1] ?? 0;
    // A stuffed zero, a restart marker or a fill byte belongs to the scan.
    if (next === 0 || (next >= RST0 && next <= RST7) || next === MARKER) continue;
    return i;
  }
  return bytes.length;
}
