// Small rules for the arguments and texts of tool runs.

/**
 * A value that the tool reads as a template ("%d" and the like in ImageMagick's and
 * Ghostscript's output names, yt-dlp's output template): every "%" doubled, the tools' own
 * way of writing a literal percent sign.
 */
export const literalPercent = (value: string): string => value.replaceAll('%', '%%');

/**
 * The command line as the log shows it: the program and the fixed options, with each value
 * that came from the user (paths, addresses, passwords) replaced by a placeholder, since the
 * log travels with bug reports.
 */
export function commandLine(
  program: string,
  args: readonly string[],
  hidden: ReadonlyMap<string, string>,
): string {
  return [program, ...args].map((arg) => hidden.get(arg) ?? arg).join(' ');
}
