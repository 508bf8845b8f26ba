// Splitting paths into stem and extension, and the output-name template.

/**
 * [stem, extension, file name] of the path's last component. The extension is the text after
 * the last "." (its letter case kept, empty for a name ending in "."). Fails for a name with no
 * "." and for one whose only "." is its first character (".profile").
 */
export function getPathComponents(filePath: string): [string, string, string] {
  const name = filePath.slice(filePath.lastIndexOf('/') + 1);
  const dot = name.lastIndexOf('.');
  if (dot <= 0) throw new Error('path does not have an extension');
  const stem = name.slice(0, dot);
  const ext = name.slice(dot + 1);
  return [stem, ext, `${stem}.${ext}`];
}

/** The last component of a path. */
export const nameOf = (path: string): string => path.slice(path.lastIndexOf('/') + 1);

/**
 * The extension of a path's file name in lower case: the text after its last "."; empty
 * without one. Every test of a file's kind goes through it, so "X.NEF" is a raw picture too.
 */
export function extensionOf(path: string): string {
  const name = nameOf(path);
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

/** The user's choice of a text that marks output names. */
export interface SuffixOption {
  readonly enabled: boolean;
  readonly value: string;
}

export interface TemplateOptions {
  readonly removeOriginal: boolean;
  readonly outputFolder: string;
  readonly suffix: SuffixOption;
}

/** The output folder choice that writes next to the input. */
export const SAME_FOLDER = 'Same folder';

/**
 * Stem, suffix when it applies, the counter slot "{}", "." and the extension. An input replaced
 * in its own folder keeps its plain name; everywhere else an enabled suffix marks the output.
 */
export function getTemplate(stem: string, ext: string, options: TemplateOptions): string {
  const replacesInPlace = options.removeOriginal && options.outputFolder === SAME_FOLDER;
  const suffix = options.suffix.enabled && !replacesInPlace ? options.suffix.value : '';
  return `${stem}${suffix}{}.${ext}`;
}
