import { getErrorMessage } from '../../../common/errors';
import { runProgram } from '../../../engine/run';
import { singlePicture } from '../../kit/singlePicture';
import { flipArgs, flipPreset, NO_MIRRORS, type Mirrors } from './flip';

export const flipTool = singlePicture<Mirrors>({
  id: 'image-flip',
  suffix: '-flipped',
  edit: {
    none: NO_MIRRORS,
    hasWork: (mirrors) => mirrors.flipX || mirrors.flipY,
    preset: flipPreset,
  },
  autoStart: true,
  storesAfterFailure: true,
  produce: async (input, temp, mirrors, signal) => {
    await runProgram('sipsEdit', flipArgs(mirrors, input, temp), { signal });
  },
  failureText: (failure) => `Error flipping image: ${getErrorMessage(failure)}`,
});
