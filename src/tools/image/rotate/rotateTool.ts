import { SingleImageTool } from '../shared/singleImage';
import { rotateArgs, rotatePreset } from './rotate';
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
  failureText: (cause) => `Image rotation failed: ${cause}`,
});
