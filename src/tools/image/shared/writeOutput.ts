// Writing a result that was made in the page: first to a temporary file of its own, then under
// the first free name of its template in the output folder (a result that is to replace its
// original in the original's folder takes that name in one rename).
import { fs } from '../../../framework';
import { getPathComponents, getTemplate } from '../../../common/paths';
import type { CommonOptions, JobOutput } from '../../../common/batchTool';
import { finishImage } from '../../../app/media/lib/image/finish';
import { jobTempFile, newJobId, removeJobFiles } from '../../../app/media/lib/jobFiles';
import { getOutputDir } from '../../../tray/lib/utils/outputFolders';

/** Writes `data` as the output of `input` with the extension `ext`; removes the input after. */
export async function writeOutput(
  input: string,
  ext: string,
  data: Uint8Array,
  options: CommonOptions,
): Promise<JobOutput> {
  const [stem, , name] = getPathComponents(input);
  const jobId = newJobId();
  try {
    const temp = await jobTempFile(jobId, name);
    await fs.writeFile(temp, data);
    const folder = await getOutputDir(options.outputFolder, input);
    const template = getTemplate(stem, ext, options);
    const done = await finishImage(temp, folder, template, input, options.removeOriginal, () => {});
    return { path: done.newPath, size: done.newSize };
  } finally {
    await removeJobFiles(jobId);
  }
}
