import { useCallback, useEffect, useState } from 'react';
import { TabRouter, type TabView } from './tabRouting';
import { reportUnknownTool, TabRoutingSession } from './tabRoutingSession';
import type { TabTools } from './tools';

type ToolId = string;

export interface TabRouting extends TabView {
  /** The user picks a tool in the menu. */
  readonly choose: (id: ToolId) => void;
  /** To be called once the tool of `mount` is on screen. */
  readonly mounted: (mount: number) => void;
}

/**
 * The routing of one tab while it is shown: it starts at `initialAction` (the page address's
 * tool, for the tab shown first) or the tab's default tool, takes the tab's Finder requests
 * and hands their files to the tool once it can take them.
 */
export function useTabRouting(tools: TabTools, initialAction?: ToolId): TabRouting {
  const [router] = useState(() => {
    const made = new TabRouter(
      initialAction ?? tools.defaultTool,
      (id) => tools.toolFor(id)?.id,
      tools.defaultTool,
    );
    if (initialAction !== undefined && !made.knows(initialAction)) reportUnknownTool(initialAction);
    return made;
  });
  const [view, setView] = useState(router.view);

  useEffect(() => {
    const session = new TabRoutingSession(router, tools, () => setView(router.view));
    return () => session.close();
  }, [router, tools]);

  const choose = useCallback(
    (id: ToolId) => {
      router.choose(id);
      setView(router.view);
    },
    [router],
  );
  const mounted = useCallback((mount: number) => router.toolMounted(mount), [router]);

  return { ...view, choose, mounted };
}
