import type { ReactNode } from 'react';

/** The right-hand pane while there is nothing to choose yet. */
export function SidePane({ children }: { children: ReactNode }) {
  return (
    <div
      className="flex w-[310px] shrink-0 flex-col items-center justify-center gap-3 text-sm text-white/60"
      data-side-note=""
    >
      {children}
    </div>
  );
}
