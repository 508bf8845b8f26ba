import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { MirrorX, MirrorY } from '../../kit/glyphs';
import { FittedPicture } from '../../kit/FittedPicture';
import { previewOf } from '../../kit/singlePicture';
import { SinglePicturePanel } from '../../kit/SinglePicturePanel';
import { flipTransform } from './flip';
import { flipTool } from './flipTool';

export default function FlipPanel(props: ToolPanelProps) {
  const state = useToolState(flipTool.state);
  const { edit } = state;
  const src = previewOf(state);
  return (
    <SinglePicturePanel
      {...props}
      single={flipTool}
      preview={(area) =>
        src === undefined ? null : (
          <FittedPicture src={src} area={area} transform={flipTransform(edit)} />
        )
      }
      controls={
        <>
          <button
            type="button"
            className="control-button"
            aria-label="Flip top to bottom"
            aria-pressed={edit.flipY}
            onClick={() => flipTool.setEdit((now) => ({ ...now, flipY: !now.flipY }))}
          >
            <MirrorY width={20} height={20} />
          </button>
          <button
            type="button"
            className="control-button"
            aria-label="Flip left to right"
            aria-pressed={edit.flipX}
            onClick={() => flipTool.setEdit((now) => ({ ...now, flipX: !now.flipX }))}
          >
            <MirrorX width={20} height={20} />
          </button>
        </>
      }
    />
  );
}
