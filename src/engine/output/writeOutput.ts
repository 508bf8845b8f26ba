// Writing a result that was made in the page (a drawing, an optimized text): first to a
// temporary file of the job, then through the finishing step under the first free name of its
// template in the output folder.
import { fs } from '../../framework';
import { getPathComponents, getTemplate, type TemplateOptions } from '../../common/paths';
import { finishOutput, type FinishLines, type Finished } from './finish';
import { getOutputDir } from './folders';
import { jobTempFile, newJobId, removeJobFiles } from './jobFiles';

export interface WriteLines extends FinishLines {
  /** The result is about to be written to the temporary file `temp`. */
  readonly writing?: (temp: string) => void;
}

/** Writes `data` as the output of `input` with the extension `ext`; removes the input after. */
export async function writeOutput(
  input: string,
  ext: string,
  data: Uint8Array,
  options: TemplateOptions & { readonly signal?: AbortSignal },
  lines: WriteLines = {},
): Promise<Finished> {
  const [stem, , name] = getPathComponents(input);
  const jobId = newJobId();
  try {
    const temp = await jobTempFile(jobId, name);
    lines.writing?.(temp);
    await fs.writeFile(temp, data);
    return await finishOutput({
      result: temp,
      destination: {
        directory: await getOutputDir(options.outputFolder, input),
        template: getTemplate(stem, ext, options),
      },
      originals: [input],
      removeOriginal: options.removeOriginal,
      signal: options.signal,
      lines,
    });
  } finally {
    await removeJobFiles(jobId);
  }
}
