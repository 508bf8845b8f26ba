import { getErrorMessage } from '../../../common/errors';
import { SingleImageTool } from '../shared/singleImage';
import { rotateArgs, rotatePreset } from './rotate';
import { RunFailure } from '../../../engine/failure';
import { runConverter, SINGLE_DEFAULTS } from '../shared/converter';

export const rotateTool = new SingleImageTool({
  id: 'image-rotate',
  defaults: { ...SINGLE_DEFAULTS, suffix: { enabled: true, value: '-rotated' } },
  noEdit: 0 as number,
  autoStart: true,
  actionType: 'IMAGE_ROTATE',
  hasWork: (rotation) => rotation !== 0,
  preset: rotatePreset,
  produce: (input, temp, rotation) => runConverter(rotateArgs(rotation, input, temp)),
  failureText: (failure) =>
    failure instanceof RunFailure && (failure.kind === 'exit' || failure.kind === 'signal')
      ? `Image rotation failed with code ${String(failure.code)}: ${failure.end.stderr.trimEnd()}`
      : `Image rotation failed: ${getErrorMessage(failure)}`,
  moveFailedText: 'Failed to move temporary file to output location: ',
  noFileText: 'No file selected',
});
