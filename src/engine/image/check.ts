// The look at a picture's header that comes before any program decodes it: a picture past the
// pixel ceiling, or with a broken header, fails its row at once with a plain sentence instead
// of filling the memory of the program that would decode it; a JPEG cut short fails too, since
// its decoders make a grey picture of it without failing.
import { commands, fs } from '../../framework';
import { RunFailure } from '../failure';
import { classified, inputProblem } from '../failureSentence';
import { jpegIsComplete } from './jpegEnd';

/**
 * Fails for a picture that has more pixels than anything here decodes (the header reader's own
 * sentence), one that cannot be read, and a JPEG cut short. A broken header, and a kind the
 * header reader does not know, are left to the program that converts it, which may still read
 * it. Answers what the header tells, when it could be read.
 */
export async function checkPicture(path: string): Promise<commands.PictureInfo | undefined> {
  const read = await commands.readPictureInfo(path).catch((failure: unknown) => {
    throw classified(failure, inputProblem);
  });
  if (read.ok) {
    if (read.format === 'jpeg') await checkJpegEnd(path);
    return read;
  }
  switch (read.kind) {
    case 'too-large':
      throw RunFailure.shown(read.message);
    case 'unreadable':
      throw RunFailure.problem('unreadable', read.message);
    case 'damaged':
    case 'unsupported':
      return undefined;
  }
}

async function checkJpegEnd(path: string): Promise<void> {
  const bytes = await fs.readFile(path).catch((failure: unknown) => {
    throw classified(failure, inputProblem);
  });
  if (!jpegIsComplete(bytes)) {
    throw RunFailure.problem('damaged', 'The JPEG file ends before its picture does.');
  }
}
