// The PDF engine.
export { convertPdfTo } from './convert';
export type { PdfConvertOptions } from './convert';
export { mergePdf, splitPdf } from './pages';
export { compressPdf, encryptPdf } from './ghostscript';
export type { PdfOutput } from './types';
