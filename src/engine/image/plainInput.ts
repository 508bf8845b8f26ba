// ImageMagick reads wildcards ("*", "?", "[...]", "{...}") in the names it is given, so the tool
// rules refuse a name with them that could reach another file. A picture so named is read from
// a copy of the job under a plain name.
import { fs } from '../../framework';
import { extensionOf } from '../../common/paths';
import { classified, inputProblem } from '../failureSentence';
import { jobTempFile } from '../output/jobFiles';

const WILDCARDS = /[*?[\]{}]/;

/** `file` itself, or the job's copy of it under a plain name when its name has wildcards. */
export async function plainInput(file: string, jobId: string): Promise<string> {
  const name = file.slice(file.lastIndexOf('/') + 1);
  if (!WILDCARDS.test(name)) return file;
  const ext = extensionOf(name);
  const copy = await jobTempFile(jobId, ext === '' ? 'input' : `input.${ext}`);
  await fs.copyFile(file, copy).catch((failure: unknown) => {
    throw classified(failure, inputProblem);
  });
  return copy;
}
