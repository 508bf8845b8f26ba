import { getErrorMessage } from '../../../common/errors';
import { runProgram } from '../../../engine/run';
import { singlePicture } from '../../kit/singlePicture';
import { rotateArgs, rotatePreset } from './rotate';

export const rotateTool = singlePicture<number>({
  id: 'image-rotate',
  suffix: '-rotated',
  edit: { none: 0, hasWork: (rotation) => rotation !== 0, preset: rotatePreset },
  autoStart: true,
  produce: async (input, temp, rotation, signal) => {
    await runProgram('sipsEdit', rotateArgs(rotation, input, temp), { signal });
  },
  failureText: (failure) =>
    failure.kind === 'exit' || failure.kind === 'signal'
      ? `Image rotation failed with code ${String(failure.code)}: ${failure.end.stderr.trimEnd()}`
      : `Image rotation failed: ${getErrorMessage(failure)}`,
  moveFailedText: 'Failed to move temporary file to output location: ',
});
