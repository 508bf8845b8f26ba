import { getErrorMessage } from '../../../common/errors';
import { runProgram } from '../../../engine/run';
import { literalPercent } from '../../../engine/toolArgs';
import { downloadLib } from '../../../engine/library/toolLibrary';
import { SINGLE_DEFAULTS } from '../shared/converter';
import { SingleImageTool } from '../shared/singleImage';
import { cropArgs, cropGeometry, START_BOX, type Box, type Edges } from './geometry';

export interface CropEdit {
  readonly box: Box;
  /** Where the picture is drawn in the preview, and its size in pixels (upright). */
  readonly edges?: Edges;
  readonly natural?: { readonly width: number; readonly height: number };
}

export const cropTool = new SingleImageTool<typeof SINGLE_DEFAULTS, CropEdit>({
  id: 'image-crop',
  defaults: { ...SINGLE_DEFAULTS, suffix: { enabled: true, value: '-cropped' } },
  noEdit: { box: START_BOX },
  autoStart: false,
  actionType: 'IMAGE_CROP',
  hasWork: (edit) => edit.edges !== undefined && edit.natural !== undefined,
  async produce(input, temp, edit) {
    if (edit.edges === undefined || edit.natural === undefined) throw new Error('No crop box');
    const geometry = cropGeometry(edit.box, edit.edges, edit.natural);
    await downloadLib('magick');
    await runProgram('magick', cropArgs(geometry, input, literalPercent(temp)));
  },
  failureText: (failure) => `Error cropping image: ${getErrorMessage(failure)}`,
});
