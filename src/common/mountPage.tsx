import { StrictMode, useEffect, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';

/**
 * Marks the page as started once React has committed its first render; the end-to-end
 * tests wait for `data-ready` on the body before they look at a page.
 */
function Ready({ children }: { children: ReactNode }): ReactNode {
  useEffect(() => {
    document.body.dataset['ready'] = '1';
  }, []);
  return children;
}

/** Renders a page's root component into the `#app` element of its entry html. */
export function mountPage(page: ReactNode): void {
  const container = document.getElementById('app');
  if (container === null) throw new Error('page has no #app element to mount into');
  createRoot(container).render(
    <StrictMode>
      <Ready>{page}</Ready>
    </StrictMode>,
  );
}
