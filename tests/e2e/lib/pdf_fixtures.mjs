// PDFs made for the PDF tool tests: text pages Ghostscript writes, pages that carry a large
// photo (which compression shrinks), and a very large document written here object by object
// (pages of raw RGB pictures), with what poppler reads back from the outputs.

import { execFileSync } from 'node:child_process';
import { closeSync, openSync, readFileSync, writeFileSync, writeSync } from 'node:fs';
import { PDFDocument } from 'pdf-lib';
import { magick } from './media_fixtures.mjs';

/** A PDF whose pages read "<label> 1", "<label> 2", ... in Helvetica. */
export function textPdf(path, pages, label = 'Page') {
  const ps = Array.from(
    { length: pages },
    (_, i) =>
      `/Helvetica findfont 24 scalefont setfont 72 720 moveto (${label} ${i + 1}) show showpage`,
  ).join('\n');
  execFileSync(
    '/usr/bin/gs',
    ['-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=pdfwrite', `-sOutputFile=${path}`, '-'],
    { input: ps },
  );
}

/** `input` protected by Ghostscript with a user password (revision 3, 128-bit keys). */
export function lockedPdf(input, path, user = 'user') {
  execFileSync('/usr/bin/gs', [
    '-q',
    '-dSAFER',
    '-dBATCH',
    '-dNOPAUSE',
    '-sDEVICE=pdfwrite',
    '-dEncryptionR=3',
    '-dKeyLength=128',
    '-sOwnerPassword=owner',
    `-sUserPassword=${user}`,
    `-sOutputFile=${path}`,
    input,
  ]);
}

/**
 * A PDF of `pages` small pages, each showing a detailed 1600x1600 JPEG: about 560 dots per
 * inch, which Ghostscript's ebook settings bring down to 150.
 */
export async function photoPdf(path, pages, scratch) {
  magick('-size', '1600x1600', 'plasma:red-blue', '-quality', '95', scratch);
  const doc = await PDFDocument.create();
  const photo = await doc.embedJpg(readFileSync(scratch));
  for (let i = 0; i < pages; i++) {
    doc.addPage([206, 206]).drawImage(photo, { x: 0, y: 0, width: 206, height: 206 });
  }
  writeFileSync(path, await doc.save());
}

/**
 * A PDF of `pages` pages of at least `megabytes` in all: each page shows its own uncompressed
 * 1000x700 RGB picture. Written straight to disk, so the test needs no copy in memory.
 */
export function largePdf(path, megabytes) {
  const width = 1000;
  const height = 700;
  const pixels = Buffer.alloc(width * height * 3);
  for (let i = 0; i < pixels.length; i++) pixels[i] = (i * 2654435761) >>> 24;
  const pages = Math.ceil((megabytes * 1024 * 1024) / pixels.length);
  const fd = openSync(path, 'w');
  let offset = 0;
  const offsets = [];
  const put = (data) => {
    const bytes = typeof data === 'string' ? Buffer.from(data, 'latin1') : data;
    writeSync(fd, bytes);
    offset += bytes.length;
  };
  const object = (number, body) => {
    offsets[number] = offset;
    put(`${number} 0 obj\n${body}\nendobj\n`);
  };
  put('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n');
  const pageObject = (i) => 3 + i * 3;
  object(1, '<< /Type /Catalog /Pages 2 0 R >>');
  const kids = Array.from({ length: pages }, (_, i) => `${pageObject(i)} 0 R`).join(' ');
  object(2, `<< /Type /Pages /Kids [${kids}] /Count ${pages} >>`);
  for (let i = 0; i < pages; i++) {
    const page = pageObject(i);
    object(
      page,
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 350] /Resources << /XObject << /Im0 ${page + 2} 0 R >> >> /Contents ${page + 1} 0 R >>`,
    );
    const content = 'q 500 0 0 350 0 0 cm /Im0 Do Q';
    object(page + 1, `<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
    offsets[page + 2] = offset;
    put(
      `${page + 2} 0 obj\n<< /Type /XObject /Subtype /Image /Width ${width} /Height ${height} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length ${pixels.length} >>\nstream\n`,
    );
    put(pixels);
    put('\nendstream\nendobj\n');
  }
  const count = pageObject(pages);
  const xref = offset;
  put(`xref\n0 ${count}\n0000000000 65535 f \n`);
  for (let n = 1; n < count; n++) put(`${String(offsets[n]).padStart(10, '0')} 00000 n \n`);
  put(`trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  closeSync(fd);
  return pages;
}

/** What pdfinfo reads of a document, opened with its user password or its owner password. */
export function pdfInfo(path, { user, owner } = {}) {
  const args = [
    ...(user === undefined ? [] : ['-upw', user]),
    ...(owner === undefined ? [] : ['-opw', owner]),
    path,
  ];
  const text = execFileSync('/usr/bin/pdfinfo', args, { encoding: 'utf8', stdio: 'pipe' });
  return {
    pages: Number(/Pages:\s+(\d+)/.exec(text)?.[1]),
    encrypted: /Encrypted:\s+yes/.test(text),
  };
}

/** The text of every page, in order, as pdftotext reads it, without its blanks. */
export const pdfText = (path) =>
  execFileSync('/usr/bin/pdftotext', [path, '-'], { encoding: 'utf8' })
    .split('\f')
    .map((page) => page.replace(/\s+/g, ''))
    .filter((page) => page !== '');
