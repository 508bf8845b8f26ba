import { StrictMode, useEffect, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';

/** How long a window that draws nothing while hidden (the tray) is waited for. */
const HIDDEN_FRAME_WAIT_MS = 1000;

/**
 * Calls `then` once the next frame has been drawn; a hidden window draws no frame, so it is
 * called after a second at the latest.
 */
function afterNextFrame(then: () => void): void {
  let called = false;
  const once = () => {
    if (called) return;
    called = true;
    clearTimeout(fallback);
    then();
  };
  const fallback = setTimeout(once, HIDDEN_FRAME_WAIT_MS);
  // The animation frame comes before the drawing; the task after it, after.
  requestAnimationFrame(() => setTimeout(once, 0));
}

/**
 * Marks the page as started once React has committed its first render; the end-to-end
 * tests wait for `data-ready` on the body before they look at a page.
 */
function Ready({ children, onReady }: { children: ReactNode; onReady: () => void }): ReactNode {
  useEffect(() => {
    document.body.dataset['ready'] = '1';
    onReady();
  }, [onReady]);
  return children;
}

/**
 * Renders a page's root component into the `#app` element of its entry html. Resolves once
 * the first frame that shows it has been drawn: what the page does not need to show itself
 * waits for that.
 */
export function mountPage(page: ReactNode): Promise<void> {
  const container = document.getElementById('app');
  if (container === null) throw new Error('page has no #app element to mount into');
  return new Promise((painted) => {
    const onReady = () => afterNextFrame(painted);
    createRoot(container).render(
      <StrictMode>
        <Ready onReady={onReady}>{page}</Ready>
      </StrictMode>,
    );
  });
}
