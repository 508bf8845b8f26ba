import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { RotateLeft, RotateRight } from '../../kit/glyphs';
import { FittedPicture } from '../../kit/FittedPicture';
import { previewOf } from '../../kit/singlePicture';
import { SinglePicturePanel } from '../../kit/SinglePicturePanel';
import { liesOnSide } from './rotate';
import { rotateTool } from './rotateTool';

export default function RotatePanel(props: ToolPanelProps) {
  const state = useToolState(rotateTool.state);
  const { edit: rotation } = state;
  const src = previewOf(state);
  return (
    <SinglePicturePanel
      {...props}
      single={rotateTool}
      preview={(area) =>
        src === undefined ? null : (
          <FittedPicture
            src={src}
            area={area}
            swap={liesOnSide(rotation)}
            transform={`rotate(${rotation}deg)`}
          />
        )
      }
      controls={
        <>
          <button
            type="button"
            className="control-button"
            aria-label="Rotate counter-clockwise"
            onClick={() => rotateTool.setEdit((now) => now - 90)}
          >
            <RotateLeft width={20} height={20} />
          </button>
          <button
            type="button"
            className="control-button"
            aria-label="Rotate clockwise"
            onClick={() => rotateTool.setEdit((now) => now + 90)}
          >
            <RotateRight width={20} height={20} />
          </button>
        </>
      }
    />
  );
}
