// What the picture tools share: the files they take, what they read of a picture at intake,
// the resize options and the engine options of one file.
import { commands, convertFileSrc } from '../../framework';
import { extensionOf, SAME_FOLDER } from '../../common/paths';
import {
  RAW_IMAGE_FORMATS,
  SUPPORTED_IMAGE_FORMATS,
  type ResizableImageTransformOptions,
} from '../../engine/image';
import type { FileExtras, ListedFile } from './files';
import type { CommonOptions } from './jobs';
import { prefillValue } from './resizePrefill';
import type { FilesSpec, JobRunner } from './runner';

/**
 * The preview and the size as seen (its orientation applied) of the picture at `path`, the
 * size read natively from the header. A picture whose size cannot be read has none, and says
 * why: it is still listed, and converted by the tools that need no size. A picture past the
 * pixel ceiling gets no preview.
 */
export async function describePicture(path: string): Promise<FileExtras> {
  const preview = convertFileSrc(path);
  const read = await commands.readPictureInfo(path);
  if (read.ok) return { preview, dimensions: { width: read.width, height: read.height } };
  // The web view would decode every pixel of it to draw even a small thumbnail.
  if (read.kind === 'too-large') return { unmeasured: read.message };
  return { preview, unmeasured: read.message };
}

/** The listed pictures whose size could not be read (files of other kinds left aside). */
export const unmeasured = (files: readonly ListedFile[]): ListedFile[] =>
  files.filter(
    (file) =>
      file.unmeasured !== undefined && SUPPORTED_IMAGE_FORMATS.includes(extensionOf(file.name)),
  );

/** Which listed pictures cannot be resized for want of a size, and why, one line each. */
export const unmeasuredNotices = (files: readonly ListedFile[]): string[] =>
  unmeasured(files).map(
    (file) => `${file.name} cannot be resized: its size cannot be read. ${file.unmeasured}`,
  );

/** The files every picture tool takes, with their previews and sizes. */
export const PICTURE_FILES: FilesSpec = {
  extensions: SUPPORTED_IMAGE_FORMATS,
  describe: describePicture,
  subject: 'a picture',
};

/** Raw camera files show an icon: the page cannot draw them. */
export const isRawPicture = (file: Pick<ListedFile, 'name'>): boolean =>
  RAW_IMAGE_FORMATS.includes(extensionOf(file.name));

export interface ResizeOptions extends CommonOptions {
  readonly resize: boolean;
  readonly resizeMethod: string;
  readonly resizeMax: number;
}

/** Sets the resize value from the listed pictures when resizing applies and they are measured. */
export function prefillResize<O extends ResizeOptions>(
  runner: JobRunner<O>,
  applies: (options: O) => boolean,
): void {
  const { files, options } = runner.state.get();
  if (!applies(options)) return;
  const value = prefillValue(options.resizeMethod, files);
  if (value !== undefined && value !== options.resizeMax) {
    runner.state.set({ options: { ...options, resizeMax: value } });
  }
}

/** The engine options of one file. */
export function transformOptions(
  file: ListedFile,
  options: ResizeOptions,
  resize: boolean,
  signal: AbortSignal,
): ResizableImageTransformOptions {
  return {
    suffix: options.suffix,
    outputFolder: options.outputFolder,
    removeOriginal: options.removeOriginal,
    resize,
    resizeMethod: options.resizeMethod,
    resizeMax: options.resizeMax,
    ...(file.dimensions === undefined ? {} : { originalSize: file.dimensions }),
    signal,
  };
}

/**
 * After a run that removed its originals: the rows whose original is gone leave the list; a
 * row that failed, or whose original stayed, is kept with its error or its note. Answers
 * whether any row is left.
 */
export function dropRemovedRows<O, E>(runner: JobRunner<O & object, E>): boolean {
  const gone = (file: ListedFile): boolean =>
    file.completed && file.error === undefined && file.note === undefined && !file.canceled;
  runner.state.set((state) => ({ files: state.files.filter((file) => !gone(file)) }));
  return runner.state.get().files.length > 0;
}

/**
 * The originals went to another folder: only the failed files are left to list, the result
 * stays shown; with none left, the options go back to the defaults.
 */
export function emptyAfterRemoval<O extends CommonOptions, E>(runner: JobRunner<O, E>): void {
  const { options } = runner.state.get();
  if (options.removeOriginal && options.outputFolder !== SAME_FOLDER) {
    if (!dropRemovedRows(runner)) runner.state.set({ options: runner.spec.defaults });
  }
}
