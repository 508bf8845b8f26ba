// Compressing and password-protecting documents with Ghostscript.
import { error, info, warn } from '../../common/log';
import { getPathComponents, getTemplate, type SuffixOption } from '../../common/paths';
import { causeText, RunFailure } from '../failure';
import { finishOutput } from '../output/finish';
import { getOutputDir } from '../output/folders';
import { jobTempFile, newJobId, removeJobFiles } from '../output/jobFiles';
import { runProgram } from '../run';
import { literalPercent } from '../toolArgs';
import { pdfOutput, type PdfOutput } from './types';

interface GsJob {
  readonly inputFile: string;
  readonly outputFolder: string;
  readonly removeOriginal: boolean;
  readonly suffix: SuffixOption;
  /** The arguments, given the output file as Ghostscript reads it. */
  readonly args: (outputFile: string) => string[];
  readonly failedRun: string;
  readonly executionFailed: string;
  readonly logsOutput: boolean;
  readonly signal?: AbortSignal;
}

/** The pages Ghostscript reports on its standard output as it goes: one "Page N" line each. */
const pagesProcessed = (stdout: string): number =>
  stdout.split('\n').filter((line) => /^Page \d+$/.test(line.trim())).length;

/** Runs Ghostscript into a private temporary file, then puts the result in place. */
async function runGhostscript(job: GsJob): Promise<PdfOutput> {
  const [stem, ext, name] = getPathComponents(job.inputFile);
  const jobId = newJobId();
  try {
    const temp = await jobTempFile(jobId, name);
    const args = job.args(`-sOutputFile=${literalPercent(temp)}`);
    const run = await runProgram('gs', args, { signal: job.signal }).catch((failure: unknown) => {
      if (failure instanceof RunFailure && failure.end.stderr !== '') {
        warn(`Ghostscript warnings: ${failure.end.stderr}`);
      }
      error(job.failedRun);
      throw RunFailure.step(`${job.executionFailed}${causeText(failure)}`, failure);
    });
    if (run.stderr !== '') warn(`Ghostscript warnings: ${run.stderr}`);
    if (job.logsOutput && run.stdout !== '') info(`Ghostscript output: ${run.stdout}`);
    // A document Ghostscript cannot read (damaged, locked by a password) still ends well, with
    // an empty page written: only pages it reports as processed make a result, which may then
    // replace the original.
    if (pagesProcessed(run.stdout) === 0) {
      // Its own words for the detail, without the banner it prints first.
      const said = run.stdout
        .split('\n')
        .map((line) => line.trim())
        .filter((line) => line.startsWith('****'))
        .join('\n');
      throw RunFailure.problem(
        'damaged',
        `Ghostscript could not read any page of the document${said === '' ? '' : `: ${said}`}`,
      );
    }
    const finished = await finishOutput({
      result: temp,
      destination: {
        directory: await getOutputDir(job.outputFolder, job.inputFile),
        template: getTemplate(stem, ext, job),
      },
      originals: [job.inputFile],
      removeOriginal: job.removeOriginal,
      signal: job.signal,
      lines: {
        placed: (path) => info(`Output file path: ${path}`),
        removing: (input) => info(`Removing original file: ${input}`),
        removed: () => info('Original file removed successfully'),
      },
    });
    return pdfOutput(finished);
  } finally {
    await removeJobFiles(jobId);
  }
}

/** The document smaller: PDF 1.4 with the "ebook" settings, colour images at 150 dpi. */
export async function compressPdf(
  inputFile: string,
  outputFolder: string,
  removeOriginal: boolean,
  suffix: SuffixOption,
  signal?: AbortSignal,
): Promise<PdfOutput> {
  if (inputFile === '') throw RunFailure.of('Input file is required');
  if (outputFolder === '') throw RunFailure.of('Output folder is required');
  try {
    info(`Starting PDF compression for file: ${inputFile}`);
    const output = await runGhostscript({
      inputFile,
      outputFolder,
      removeOriginal,
      suffix,
      signal,
      args: (outputFile) => [
        '-sDEVICE=pdfwrite',
        '-dCompatibilityLevel=1.4',
        '-dPDFSETTINGS=/ebook',
        '-dNOPAUSE',
        '-dBATCH',
        '-dColorImageResolution=150',
        outputFile,
        inputFile,
      ],
      failedRun: 'PDF compression failed during execution',
      executionFailed: 'Compression execution failed: ',
      logsOutput: false,
    });
    info(`PDF compression completed successfully. Output saved to: ${output.path}`);
    return output;
  } catch (failure) {
    error(`PDF compression failed for ${inputFile}`);
    throw RunFailure.of('PDF compression failed: ', failure);
  }
}

/**
 * A password as Ghostscript reads a string given with -d: its UTF-8 bytes in hexadecimal
 * between angle brackets. No character of it is a blank, a quote or a backslash, so it reaches
 * Ghostscript whole through the argument file that keeps it off the command line, whatever the
 * password holds.
 */
export const passwordArgument = (option: 'OwnerPassword' | 'UserPassword', password: string) =>
  `-d${option}=<${[...new TextEncoder().encode(password)]
    .map((byte) => byte.toString(16).padStart(2, '0'))
    .join('')}>`;

/**
 * The document protected by an owner and a user password, with 128-bit RC4 (revision 3). Each
 * password reaches Ghostscript whole and is never logged: the native side hands it over in a
 * private argument file, so no process list shows it.
 */
export async function encryptPdf(
  inputFile: string,
  outputFolder: string,
  removeOriginal: boolean,
  suffix: SuffixOption,
  ownerPassword: string,
  userPassword: string,
  signal?: AbortSignal,
): Promise<PdfOutput> {
  try {
    if (inputFile === '' || outputFolder === '')
      throw RunFailure.step('Input file and output folder are required');
    if (ownerPassword === '' || userPassword === '')
      throw RunFailure.step('Owner and user passwords are required');
    info(`Starting PDF encryption for file: ${inputFile}`);
    const output = await runGhostscript({
      inputFile,
      outputFolder,
      removeOriginal,
      suffix,
      signal,
      args: (outputFile) => [
        '-dSAFER',
        '-dBATCH',
        '-dNOPAUSE',
        '-sDEVICE=pdfwrite',
        outputFile,
        '-dPDFSETTINGS=/default',
        '-dEncrypt128Bit',
        // Ghostscript knows no "Encrypt128Bit": without these it writes 40-bit keys.
        '-dKeyLength=128',
        '-dEncryptionR=3',
        passwordArgument('OwnerPassword', ownerPassword),
        passwordArgument('UserPassword', userPassword),
        inputFile,
      ],
      failedRun: 'PDF encryption failed during execution',
      executionFailed: 'Encryption execution failed: ',
      logsOutput: true,
    });
    info('PDF encryption completed successfully.');
    return output;
  } catch (failure) {
    error(`PDF encryption failed for ${inputFile}`);
    throw RunFailure.of('PDF encryption failed: ', failure);
  }
}
