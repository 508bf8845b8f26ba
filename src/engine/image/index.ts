// The image engine: conversion, optimization and the image tools' shared vocabulary.
export { convertToWebP } from './webp';
export { convertImageTo } from './convert';
export { optimizeImage } from './optimize';
export { getResizeArgs, RESIZE_METHODS } from './resize';
export { canvasToBlob, getFileSize, loadImage, loadPicture } from './pictures';
export { RAW_IMAGE_FORMATS, SUPPORTED_FONT_FORMATS, SUPPORTED_IMAGE_FORMATS } from '../formats';
export type * from './types';
