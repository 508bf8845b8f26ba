import { getErrorMessage } from '../../../common/errors';
import { runProgram } from '../../../engine/run';
import { literalPercent } from '../../../engine/toolArgs';
import { singlePicture } from '../../kit/singlePicture';
import { cropArgs, cropGeometry, START_BOX, type Box, type Edges } from './geometry';

export interface CropEdit {
  readonly box: Box;
  /** Where the picture is drawn in the preview, and its size in pixels (upright). */
  readonly edges?: Edges;
  readonly natural?: { readonly width: number; readonly height: number };
  /** The picture the box was drawn over. */
  readonly file?: string;
}

export const cropTool = singlePicture<CropEdit>({
  id: 'image-crop',
  suffix: '-cropped',
  edit: {
    none: { box: START_BOX },
    hasWork: (edit) => edit.edges !== undefined && edit.natural !== undefined,
  },
  autoStart: false,
  programs: ['magick'],
  async produce(input, temp, edit, signal) {
    if (edit.edges === undefined || edit.natural === undefined) throw new Error('No crop box');
    const geometry = cropGeometry(edit.box, edit.edges, edit.natural);
    await runProgram('magick', cropArgs(geometry, input, literalPercent(temp)), { signal });
  },
  failureText: (failure) => `Error cropping image: ${getErrorMessage(failure)}`,
});
