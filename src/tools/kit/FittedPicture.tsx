import { useState } from 'react';
import { Icon } from '../../common/icons';
import { fitScale } from './fit';
import type { AreaSize } from './SinglePicturePanel';

export interface Natural {
  readonly width: number;
  readonly height: number;
}

/**
 * The picture centred in the area at the scale that fits it; `swap` fits it as if lying on its
 * side (a quarter turn), `transform` turns or mirrors it.
 */
export function FittedPicture({
  src,
  area,
  swap = false,
  transform,
  onnatural,
  onbroken,
}: {
  src: string;
  area: AreaSize;
  swap?: boolean;
  transform?: string;
  onnatural?: (natural: Natural) => void;
  /** The web view could not draw the picture. */
  onbroken?: () => void;
}) {
  const [natural, setNatural] = useState<Natural>({ width: 0, height: 0 });
  // The web view reads fewer kinds than the converter (HEIC, a damaged file): say so.
  const [broken, setBroken] = useState<string>();
  if (broken === src) {
    return (
      <div
        className="absolute inset-0 flex flex-col items-center justify-center gap-2 text-xs text-white/50"
        data-no-preview=""
      >
        <Icon name="image" size={48} class="opacity-40" />
        No preview of this picture
      </div>
    );
  }
  const scale = swap
    ? fitScale(natural.height, natural.width, area.width, area.height)
    : fitScale(natural.width, natural.height, area.width, area.height);
  const width = natural.width * scale;
  const height = natural.height * scale;
  return (
    <img
      src={src}
      alt=""
      draggable={false}
      className="absolute max-w-none transition-transform duration-200"
      style={{
        width,
        height,
        left: (area.width - width) / 2,
        top: (area.height - height) / 2,
        transform,
        visibility: scale > 0 ? 'visible' : 'hidden',
      }}
      onError={() => {
        setBroken(src);
        onbroken?.();
      }}
      onLoad={(event) => {
        const image = event.currentTarget;
        const measured = { width: image.naturalWidth, height: image.naturalHeight };
        setNatural(measured);
        onnatural?.(measured);
      }}
      data-preview=""
    />
  );
}
