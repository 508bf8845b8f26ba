// Small line drawings of the panel controls, drawn in the current text colour.
import { stroke, type GlyphProps } from '../../common/controls/glyphs';

function glyph(paths: readonly string[]) {
  return function Glyph(props: GlyphProps) {
    return (
      <svg {...stroke} {...props}>
        {paths.map((d) => (
          <path key={d} d={d} />
        ))}
      </svg>
    );
  };
}

export const Cross = glyph(['M18 6 6 18', 'm6 6 12 12']);
export const Magnifier = glyph(['m21 21-4.3-4.3', 'M11 18a7 7 0 1 0 0-14 7 7 0 0 0 0 14z']);
export const Alert = glyph(['M12 8v4', 'M12 16h.01', 'M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z']);
export const Arrow = glyph(['M5 12h14', 'm12 5 7 7-7 7']);
export const ChevronLeft = glyph(['m15 18-6-6 6-6']);
export const ChevronRight = glyph(['m9 18 6-6-6-6']);
export const RotateLeft = glyph(['M3 12a9 9 0 1 0 9-9 9.75 9.75 0 0 0-6.74 2.74L3 8', 'M3 3v5h5']);
export const RotateRight = glyph([
  'M21 12a9 9 0 1 1-9-9c2.52 0 4.93 1 6.74 2.74L21 8',
  'M21 3v5h-5',
]);
export const MirrorX = glyph(['M12 3v18', 'M8 7 4 12l4 5z', 'M16 7l4 5-4 5z']);
export const MirrorY = glyph(['M3 12h18', 'M7 8l5-4 5 4z', 'M7 16l5 4 5-4z']);
export const Refresh = glyph([
  'M3 12a9 9 0 0 1 9-9 9.75 9.75 0 0 1 6.74 2.74L21 8',
  'M21 3v5h-5',
  'M21 12a9 9 0 0 1-9 9 9.75 9.75 0 0 1-6.74-2.74L3 16',
  'M8 16H3v5',
]);
export const NoEntry = glyph(['M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z', 'M7.5 12h9']);
export const StopSquare = glyph(['M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z', 'M9.5 9.5h5v5h-5z']);
export const CloseCircle = glyph([
  'M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z',
  'm15 9-6 6',
  'm9 9 6 6',
]);
/** An explanation is at hand. */
export const InfoMark = glyph([
  'M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z',
  'M12 16v-4',
  'M12 8h.01',
]);
export const Globe = glyph([
  'M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z',
  'M2 12h20',
  'M12 2a15.3 15.3 0 0 1 4 10 15.3 15.3 0 0 1-4 10 15.3 15.3 0 0 1-4-10 15.3 15.3 0 0 1 4-10z',
]);
export const PlayMark = glyph(['M6 4l14 8-14 8z']);
export const DownloadMark = glyph(['M12 3v12', 'm7 10 5 5 5-5', 'M5 21h14']);
