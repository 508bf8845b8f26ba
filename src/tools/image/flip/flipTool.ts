import { getErrorMessage } from '../../../common/errors';
import { SingleImageTool } from '../shared/singleImage';
import { flipArgs, flipPreset, NO_MIRRORS, type Mirrors } from './flip';
import { runConverter, SINGLE_DEFAULTS } from '../shared/converter';

export const flipTool = new SingleImageTool({
  id: 'image-flip',
  defaults: { ...SINGLE_DEFAULTS, suffix: { enabled: true, value: '-flipped' } },
  noEdit: NO_MIRRORS as Mirrors,
  autoStart: true,
  storesAfterFailure: true,
  actionType: 'IMAGE_FLIP',
  hasWork: (mirrors) => mirrors.flipX || mirrors.flipY,
  preset: flipPreset,
  produce: (input, temp, mirrors) => runConverter(flipArgs(mirrors, input, temp)),
  failureText: (failure) => `Error flipping image: ${getErrorMessage(failure)}`,
});
