import { getErrorMessage } from '../../../common/errors';
import { SingleImageTool } from '../shared/singleImage';
import { rotateArgs, rotatePreset } from './rotate';
import { ConverterFailure, runConverter, SINGLE_DEFAULTS } from '../shared/converter';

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
    failure instanceof ConverterFailure
      ? `Image rotation failed with code ${String(failure.code)}: ${failure.output}`
      : `Image rotation failed: ${getErrorMessage(failure)}`,
  stepTexts: {
    move: 'Failed to move temporary file to output location: ',
    remove: 'Failed to remove original file: ',
  },
  noFileText: 'No file selected',
});
