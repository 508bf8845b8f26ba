// Writing a result that was made in the page: first to a temporary file of its own, then under
// the first free name of its template in the output folder. The original goes only once the
// result is in place (a result that is to replace its original in the original's folder takes
// that name in one rename).
import { fs } from '../../../framework';
import { getPathComponents, getTemplate } from '../../../common/paths';
import type { CommonOptions, JobOutput } from '../../../common/batchTool';
import { getFileSize } from '../../../engine/image/pictures';
import { jobTempFile, newJobId, removeJobFiles } from '../../../engine/output/jobFiles';
import { getOutputDir } from '../../../engine/output/folders';
import { placeOutput } from '../../../engine/output/finish';

/** Where a tool logs the steps of writing its output. */
export interface OutputSteps {
  /** The result is about to be written to the temporary file `temp`. */
  readonly writing?: (temp: string) => void;
  /** Before and after the original goes (also when the result took its place). */
  readonly removing?: () => void;
  readonly removed?: () => void;
}

/** Writes `data` as the output of `input` with the extension `ext`; removes the input after. */
export async function writeOutput(
  input: string,
  ext: string,
  data: Uint8Array,
  options: CommonOptions,
  steps: OutputSteps = {},
): Promise<JobOutput> {
  const [stem, , name] = getPathComponents(input);
  const jobId = newJobId();
  try {
    const temp = await jobTempFile(jobId, name);
    steps.writing?.(temp);
    await fs.writeFile(temp, data);
    const placed = await placeOutput({
      result: temp,
      directory: await getOutputDir(options.outputFolder, input),
      template: getTemplate(stem, ext, options),
      input,
      removeOriginal: options.removeOriginal,
    });
    if (options.removeOriginal) {
      steps.removing?.();
      if (!placed.replacedInput) await fs.remove(input);
      steps.removed?.();
    }
    return { path: placed.path, size: await getFileSize(placed.path) };
  } finally {
    await removeJobFiles(jobId);
  }
}
