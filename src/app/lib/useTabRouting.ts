import { useCallback, useEffect, useState } from 'react';
import { isIntakeId } from '../../tools/panel';
import { reportUnknownTool } from '../../tools/requests';
import { TabRouter, type TabView } from './tabRouting';
import { TabRoutingSession } from './tabRoutingSession';
import type { TabTools } from './tools';

export interface TabRouting extends TabView {
  /** The user picks a menu entry (its value). */
  readonly choose: (value: string) => void;
  /** To be called once the tool of `mount` is on screen. */
  readonly mounted: (mount: number) => void;
}

/**
 * The routing of one tab while it is shown: it starts at `initialAction` (the page address's
 * tool, for the tab shown first) or the tab's default tool, takes the tab's Finder requests
 * and hands their files to the tool once it can take them.
 */
export function useTabRouting(tools: TabTools, initialAction?: string): TabRouting {
  const [router] = useState(() => {
    const initial =
      initialAction !== undefined && isIntakeId(initialAction) ? initialAction : undefined;
    const made = new TabRouter(initial, (id) => tools.toolFor(id)?.id, tools.defaultTool);
    if (initialAction !== undefined && (initial === undefined || !made.knows(initial))) {
      reportUnknownTool(initialAction);
    }
    return made;
  });
  const [view, setView] = useState(router.view);

  useEffect(() => {
    const session = new TabRoutingSession(router, tools, () => setView(router.view));
    return () => session.close();
  }, [router, tools]);

  const choose = useCallback(
    (value: string) => {
      const tool = tools.toolFor(value);
      if (tool === undefined) return;
      router.choose(tool.id);
      setView(router.view);
    },
    [router, tools],
  );
  const mounted = useCallback((mount: number) => router.toolMounted(mount), [router]);

  return { ...view, choose, mounted };
}
