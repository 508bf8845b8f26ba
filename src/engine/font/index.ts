// The font engine.
export { convertFont, FONT_TARGETS, fontForgeMessage } from './convert';
export type { FontConvertOptions, FontTarget } from './convert';
