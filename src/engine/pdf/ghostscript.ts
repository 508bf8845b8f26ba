// Compressing and password-protecting documents with Ghostscript.
import { Command, fs } from '../../framework';
import { error, info, warn } from '../../common/log';
import { getPathComponents, getTemplate, type SuffixOption } from '../../common/paths';
import { getOutputDir } from '../output/folders';
import { placeOutput } from '../output/finish';
import { runFailure } from '../image/magick';
import { jobTempFile, newJobId } from '../output/jobFiles';
import { causeText, literalPercent } from '../toolArgs';
import { PROGRAM } from '../programs';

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
}

/** Runs Ghostscript into a private temporary file, then puts the result in place. */
async function runGhostscript(job: GsJob): Promise<string> {
  const [stem, ext, name] = getPathComponents(job.inputFile);
  const temp = await jobTempFile(newJobId(), name);
  try {
    const run = await Command.create(PROGRAM.gs, job.args(`-sOutputFile=${literalPercent(temp)}`))
      .execute()
      .catch((failure: unknown) => {
        error(job.failedRun);
        throw new Error(`${job.executionFailed}${causeText(failure)}`);
      });
    if (run.stderr !== '') warn(`Ghostscript warnings: ${run.stderr}`);
    if (job.logsOutput && run.stdout !== '') info(`Ghostscript output: ${run.stdout}`);
    const failure = runFailure(run);
    if (failure !== undefined) {
      error(job.failedRun);
      throw new Error(`${job.executionFailed}${failure}`);
    }
    const folder = await getOutputDir(job.outputFolder, job.inputFile);
    const placed = await placeOutput({
      result: temp,
      directory: folder,
      template: getTemplate(stem, ext, job),
      input: job.inputFile,
      removeOriginal: job.removeOriginal,
    });
    info(`Output file path: ${placed.path}`);
    if (job.removeOriginal && !placed.replacedInput) {
      info(`Removing original file: ${job.inputFile}`);
      try {
        await fs.remove(job.inputFile);
        info('Original file removed successfully');
      } catch (removal) {
        error(`Failed to remove original file: ${job.inputFile}`);
        warn(`File removal error: ${causeText(removal)}`);
      }
    }
    return placed.path;
  } finally {
    await fs.remove(temp).catch(() => undefined);
  }
}

/** The document smaller: PDF 1.4 with the "ebook" settings, colour images at 150 dpi. */
export async function compressPdf(
  inputFile: string,
  outputFolder: string,
  removeOriginal: boolean,
  suffix: SuffixOption,
): Promise<string> {
  if (inputFile === '') throw 'Input file is required';
  if (outputFolder === '') throw 'Output folder is required';
  try {
    info(`Starting PDF compression for file: ${inputFile}`);
    const path = await runGhostscript({
      inputFile,
      outputFolder,
      removeOriginal,
      suffix,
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
    info(`PDF compression completed successfully. Output saved to: ${path}`);
    return path;
  } catch (failure) {
    error(`PDF compression failed for ${inputFile}`);
    throw `PDF compression failed: ${causeText(failure)}`;
  }
}

/**
 * The document protected by an owner and a user password, with 128-bit RC4 (revision 3). Each
 * password reaches Ghostscript whole in one argument and is never logged.
 */
export async function encryptPdf(
  inputFile: string,
  outputFolder: string,
  removeOriginal: boolean,
  suffix: SuffixOption,
  ownerPassword: string,
  userPassword: string,
): Promise<string> {
  try {
    if (inputFile === '' || outputFolder === '')
      throw new Error('Input file and output folder are required');
    if (ownerPassword === '' || userPassword === '')
      throw new Error('Owner and user passwords are required');
    info(`Starting PDF encryption for file: ${inputFile}`);
    const path = await runGhostscript({
      inputFile,
      outputFolder,
      removeOriginal,
      suffix,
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
        `-sOwnerPassword=${ownerPassword}`,
        `-sUserPassword=${userPassword}`,
        inputFile,
      ],
      failedRun: 'PDF encryption failed during execution',
      executionFailed: 'Encryption execution failed: ',
      logsOutput: true,
    });
    info('PDF encryption completed successfully.');
    return path;
  } catch (failure) {
    error(`PDF encryption failed for ${inputFile}`);
    throw `PDF encryption failed: ${causeText(failure)}`;
  }
}
