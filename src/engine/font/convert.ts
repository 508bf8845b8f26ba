// Converting fonts between TrueType, OpenType, WOFF and WOFF2 with FontForge, and WOFF2 inputs
// first unpacked with woff2_decompress. Every intermediate file lies in the job's own part of
// the temporary folder, so parallel jobs never share one, also for fonts of the same name.
import { fs } from '../../framework';
import { getPathComponents, type SuffixOption } from '../../common/paths';
import { RunFailure } from '../failure';
import { classified, inputProblem } from '../failureSentence';
import { finishOutput, type Finished } from '../output/finish';
import { getOutputDir } from '../output/folders';
import { jobTempFile, newJobId, removeJobFiles } from '../output/jobFiles';
import { runProgram } from '../run';

/** The formats a font can be converted to, in the order the tool offers them. */
export const FONT_TARGETS = ['ttf', 'woff', 'woff2', 'otf'] as const;
export type FontTarget = (typeof FONT_TARGETS)[number];

export interface FontConvertOptions {
  readonly suffix: SuffixOption;
  readonly outputFolder: string;
  readonly removeOriginal: boolean;
  readonly format: FontTarget;
  readonly signal?: AbortSignal;
}

/**
 * FontForge's one script: the paths come as its arguments $1 and $2, never inside its text.
 * Generate picks the format from the extension of the second path.
 */
const FONTFORGE_SCRIPT = 'Open($1); Generate($2);';

/**
 * The line of FontForge's error output that says why it failed. Left out: the banner it prints
 * at every start ("Program root:", the copyright and version lines), the trace of its script
 * ("Called from...", "<command-string>: line 1"), and "Couldn't find a font file named", which
 * it says of any file before it tries its other readers.
 */
export function fontForgeMessage(stderr: string): string {
  const lines = stderr.split('\n').map((line) => line.trimEnd());
  const banner = lines.findIndex((line) => line.startsWith(' Based on sources from'));
  const own = (banner < 0 ? lines : lines.slice(banner + 1)).filter(
    (line) =>
      line !== '' &&
      !line.startsWith('Program root:') &&
      !line.startsWith("Couldn't find a font file named") &&
      line !== 'Called from...' &&
      !line.trimStart().startsWith('<command-string>'),
  );
  return own[0] ?? '';
}

async function fontForge(
  source: string,
  output: string,
  name: string,
  signal?: AbortSignal,
): Promise<void> {
  try {
    await runProgram('fontforge', ['-lang=ff', '-c', FONTFORGE_SCRIPT, source, output], {
      signal,
    });
  } catch (failure) {
    if (!(failure instanceof RunFailure) || failure.kind === 'cancelled') throw failure;
    const said = fontForgeMessage(failure.end.stderr);
    if (failure.program === undefined || failure.kind === 'start' || said === '') {
      throw RunFailure.step(`FontForge could not convert ${name}`, failure);
    }
    // Its one telling line stands for all it wrote, banner and script trace left out.
    throw RunFailure.ofProgram(
      failure.program,
      failure.kind,
      said,
      { ...failure.end, stderr: said },
      failure.problem,
    );
  }
  await expectWritten(output, `FontForge wrote no font for ${name}`);
}

/** A program that ended well but wrote nothing did not read the input as a font. */
async function expectWritten(path: string, missing: string): Promise<void> {
  if (!(await fs.exists(path))) throw RunFailure.problem('damaged', missing);
}

/**
 * The TrueType font inside a WOFF2 file: the input is copied into the job's area and unpacked
 * there, since woff2_decompress writes beside what it reads.
 */
async function unpackWoff2(
  input: string,
  jobId: string,
  stem: string,
  name: string,
  signal?: AbortSignal,
): Promise<string> {
  const copy = await jobTempFile(jobId, `in-${stem}.woff2`);
  await fs.copyFile(input, copy).catch((failure: unknown) => {
    throw classified(failure, inputProblem);
  });
  try {
    await runProgram('woff2', [copy], { signal });
  } catch (failure) {
    if (failure instanceof RunFailure && failure.kind === 'cancelled') throw failure;
    throw RunFailure.step(`woff2_decompress could not read ${name}`, failure);
  }
  const unpacked = await jobTempFile(jobId, `in-${stem}.ttf`);
  await expectWritten(unpacked, `woff2_decompress wrote no font for ${name}`);
  return unpacked;
}

/**
 * Converts the font at `input` to `format` and puts it in place as the stem, the suffix when it
 * is enabled (also when the input is removed into its own folder), the first free counter and
 * the format's extension. The input goes only after that, when asked. A WOFF target is written
 * twice by FontForge, the second time from its own first WOFF. Nothing stays in the temporary
 * folder.
 */
export async function convertFont(input: string, options: FontConvertOptions): Promise<Finished> {
  const [stem, ext, name] = getPathComponents(input);
  const { format, signal } = options;
  const jobId = newJobId();
  try {
    let source = input;
    let result: string | undefined;
    if (ext.toLowerCase() === 'woff2') {
      source = await unpackWoff2(input, jobId, stem, name, signal);
      if (format === 'ttf') result = source;
    }
    if (result === undefined) {
      const first = await jobTempFile(jobId, `${stem}.${format}`);
      await fontForge(source, first, name, signal);
      result = first;
      if (format === 'woff') {
        result = await jobTempFile(jobId, `out-${stem}.woff`);
        await fontForge(first, result, name, signal);
      }
    }
    const suffix = options.suffix.enabled ? options.suffix.value : '';
    return await finishOutput({
      result,
      destination: {
        directory: await getOutputDir(options.outputFolder, input),
        template: `${stem}${suffix}{}.${format}`,
      },
      originals: [input],
      removeOriginal: options.removeOriginal,
      signal,
    });
  } finally {
    await removeJobFiles(jobId);
  }
}
