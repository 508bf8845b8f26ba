import { getErrorMessage } from '../../../common/errors';
import { Command } from '../../../framework';
import { PROGRAM } from '../../../engine/programs';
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
    const run = await Command.create(
      PROGRAM.magick,
      cropArgs(geometry, input, literalPercent(temp)),
    ).execute();
    if (run.code !== 0) throw new Error(run.stderr.trimEnd());
  },
  failureText: (failure) => `Error cropping image: ${getErrorMessage(failure)}`,
});
