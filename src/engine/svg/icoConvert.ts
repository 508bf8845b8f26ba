// A Windows icon file holding one PNG rendering of a drawing per requested size.

export const ICO_HEADER_SIZE = 6;
export const ICONDIRENTRY_SIZE = 16;

export interface ImageEntry {
  size: number;
  data: Uint8Array;
  width: number;
  height: number;
}

/**
 * The ICO container around `entries`, in their order: header, directory, then the PNG images
 * back to back. Sizes of 256 and more are written as 0, as the format wants.
 */
export function assembleIco(entries: readonly ImageEntry[]): Uint8Array<ArrayBuffer> {
  const directoryEnd = ICO_HEADER_SIZE + ICONDIRENTRY_SIZE * entries.length;
  const total = entries.reduce((sum, entry) => sum + entry.data.length, directoryEnd);
  const bytes = new Uint8Array(total);
  const view = new DataView(bytes.buffer);
  view.setUint16(0, 0, true);
  view.setUint16(2, 1, true);
  view.setUint16(4, entries.length, true);
  let offset = directoryEnd;
  entries.forEach((entry, index) => {
    const at = ICO_HEADER_SIZE + ICONDIRENTRY_SIZE * index;
    view.setUint8(at, entry.width >= 256 ? 0 : entry.width);
    view.setUint8(at + 1, entry.height >= 256 ? 0 : entry.height);
    view.setUint8(at + 2, 0);
    view.setUint8(at + 3, 0);
    view.setUint16(at + 4, 1, true);
    view.setUint16(at + 6, 32, true);
    view.setUint32(at + 8, entry.data.length, true);
    view.setUint32(at + 12, offset, true);
    bytes.set(entry.data, offset);
    offset += entry.data.length;
  });
  return bytes;
}
