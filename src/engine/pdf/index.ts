// The PDF engine.
export { convertPdfTo } from './convert';
export type { PdfConvertOptions } from './convert';
export { isEncryptedPdf, mergePdf, splitPdf } from './pages';
export { compressPdf, encryptPdf } from './ghostscript';
export type { PdfOutput } from './types';
