import { useEffect, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { Refresh } from '../../kit/glyphs';
import { fitScale } from '../../kit/fit';
import { FittedPicture, type Natural } from '../../kit/FittedPicture';
import { previewOf } from '../../kit/singlePicture';
import { SinglePicturePanel, type AreaSize } from '../../kit/SinglePicturePanel';
import { cropTool } from './cropTool';
import { dragBox, moveBox, wholePicture, type Box, type Edges, type Handle } from './geometry';

const HANDLES: readonly Exclude<Handle, ''>[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];

/** The displayed picture's edges inside the area. */
function edgesOf(area: AreaSize, natural: Natural): Edges | undefined {
  const scale = fitScale(natural.width, natural.height, area.width, area.height);
  if (scale <= 0) return undefined;
  const left = (area.width - natural.width * scale) / 2;
  const top = (area.height - natural.height * scale) / 2;
  return { left, top, right: area.width - left, bottom: area.height - top };
}

/**
 * Fits the box to the picture as it is shown now: the box drawn over this picture before (the
 * panel shown again, the window resized) keeps its part of the picture; a new picture gets the
 * box over all of it.
 */
function fitCrop(area: AreaSize, natural: Natural, file: string | undefined): void {
  const edges = edgesOf(area, natural);
  if (edges === undefined) return;
  const { edit } = cropTool.state.get();
  const same =
    edit.file === file &&
    edit.edges !== undefined &&
    edit.natural?.width === natural.width &&
    edit.natural.height === natural.height;
  const box = same && edit.edges !== undefined ? moveBox(edit.box, edit.edges, edges) : undefined;
  cropTool.state.set({ edit: { box: box ?? wholePicture(edges), edges, natural, file } });
}

function CropPreview({
  area,
  resizing,
  onbroken,
}: {
  area: AreaSize;
  resizing: boolean;
  onbroken: (src: string) => void;
}) {
  const state = useToolState(cropTool.state);
  const { edit } = state;
  const file = state.files[0]?.path;
  const [natural, setNatural] = useState<Natural>();
  const src = previewOf(state);

  // Fitted once the picture is shown, and again once a resize of the window has settled.
  useEffect(() => {
    if (natural === undefined || resizing) return undefined;
    const timer = setTimeout(() => fitCrop(area, natural, file), 200);
    return () => clearTimeout(timer);
  }, [file, natural, area, resizing]);

  const startDrag = (event: ReactPointerEvent, handle: Handle) => {
    const { edges } = cropTool.state.get().edit;
    if (edges === undefined) return;
    event.preventDefault();
    event.stopPropagation();
    const start = cropTool.state.get().edit.box;
    const [x0, y0] = [event.clientX, event.clientY];
    const move = (moved: PointerEvent) =>
      cropTool.setEdit((now) => ({
        ...now,
        box: dragBox(start, handle, moved.clientX - x0, moved.clientY - y0, edges),
      }));
    const end = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', end);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', end);
  };

  if (src === undefined) return null;
  const shown = edit.edges !== undefined && !resizing;
  return (
    <>
      <FittedPicture src={src} area={area} onnatural={setNatural} onbroken={() => onbroken(src)} />
      {shown ? <CropBox box={edit.box} area={area} onstart={startDrag} /> : null}
    </>
  );
}

function CropBox({
  box,
  area,
  onstart,
}: {
  box: Box;
  area: AreaSize;
  onstart: (event: ReactPointerEvent, handle: Handle) => void;
}) {
  return (
    <>
      {/* The shade outside the box: four bands. */}
      <div
        className="absolute bg-black/30"
        style={{ left: 0, top: 0, width: area.width, height: box.y }}
      />
      <div
        className="absolute bg-black/30"
        style={{
          left: 0,
          top: box.y + box.height,
          width: area.width,
          height: area.height - box.y - box.height,
        }}
      />
      <div
        className="absolute bg-black/30"
        style={{ left: 0, top: box.y, width: box.x, height: box.height }}
      />
      <div
        className="absolute bg-black/30"
        style={{
          left: box.x + box.width,
          top: box.y,
          width: area.width - box.x - box.width,
          height: box.height,
        }}
      />
      <div
        className="absolute cursor-move border border-white"
        style={{ left: box.x, top: box.y, width: box.width, height: box.height }}
        onPointerDown={(event) => onstart(event, '')}
        data-crop-box=""
      >
        {HANDLES.map((handle) => (
          <span
            key={handle}
            className="absolute size-2.5 border border-black/40 bg-white"
            style={handleStyle(handle)}
            onPointerDown={(event) => onstart(event, handle)}
            data-handle={handle}
          />
        ))}
      </div>
    </>
  );
}

function handleStyle(handle: Exclude<Handle, ''>): React.CSSProperties {
  const vertical = handle.includes('n') ? '0%' : handle.includes('s') ? '100%' : '50%';
  const horizontal = handle.includes('w') ? '0%' : handle.includes('e') ? '100%' : '50%';
  const cursor = `${handle}-resize`;
  return { top: vertical, left: horizontal, transform: 'translate(-50%, -50%)', cursor };
}

/** Why no box can be drawn on the picture listed: it is not shown. */
export function unshownReason(
  file: { readonly preview?: string; readonly unmeasured?: string } | undefined,
  broken: boolean,
): string | undefined {
  if (file === undefined) return undefined;
  if (file.preview === undefined) {
    return `${file.unmeasured ?? 'This picture cannot be shown.'} No crop box can be drawn on it.`;
  }
  return broken
    ? 'This picture cannot be shown here, so no crop box can be drawn on it: convert it to PNG or JPEG first.'
    : undefined;
}

export default function CropPanel(props: ToolPanelProps) {
  const state = useToolState(cropTool.state);
  const { edit } = state;
  const [broken, setBroken] = useState<string>();
  const file = state.files[0];
  const blocked = unshownReason(file, broken !== undefined && broken === previewOf(state));
  return (
    <SinglePicturePanel
      {...props}
      single={cropTool}
      blocked={blocked}
      preview={(area, resizing) => (
        <CropPreview area={area} resizing={resizing} onbroken={setBroken} />
      )}
      controls={
        <button
          type="button"
          className="control-button"
          aria-label="Reset the crop box"
          disabled={edit.natural === undefined}
          onClick={() => {
            const { natural, edges } = cropTool.state.get().edit;
            if (natural !== undefined && edges !== undefined) {
              cropTool.setEdit((now) => ({ ...now, box: wholePicture(edges) }));
            }
          }}
        >
          <Refresh width={18} height={18} />
        </button>
      }
    />
  );
}
