import { useEffect, useRef, type RefObject } from 'react';
import { getCurrentWindow } from '../framework';

/**
 * Once, after the first draw, sets the page's window to `width` and the rendered height of the
 * element behind the returned ref (logical points). When the size cannot be set the window
 * keeps its configured size.
 */
export function useFitWindow(width: number): RefObject<HTMLDivElement | null> {
  const container = useRef<HTMLDivElement>(null);
  const fitted = useRef(false);
  useEffect(() => {
    const element = container.current;
    if (fitted.current || element === null) return;
    fitted.current = true;
    // Rounded up: a cut pixel row would hide the frame's bottom border.
    const height = Math.ceil(element.getBoundingClientRect().height);
    getCurrentWindow()
      .setSize({ width, height })
      .catch(() => undefined);
  }, [width]);
  return container;
}
