import { useEffect, useRef, type RefObject } from 'react';

/** Whether the component is still mounted, for work that finishes after it may have gone. */
export function useLive(): RefObject<boolean> {
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  return live;
}
