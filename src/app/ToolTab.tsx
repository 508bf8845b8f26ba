import { lazy, Suspense, useLayoutEffect, type ComponentType, type ReactNode } from 'react';
import type { CatalogueEntry, ToolPanelProps } from '../tools/panel';
import { Navigation } from './Navigation';
import { menuValueOf, type TabTools } from './lib/tools';
import { useTabRouting } from './lib/useTabRouting';

export interface ToolTabProps {
  tools: TabTools;
  /** The tool to start at, instead of the tab's default tool. */
  initialAction?: string;
}

/** A tool tab: its menu at the left, the tool shown beside it, and its share of the routing. */
export function ToolTab({ tools, initialAction }: ToolTabProps) {
  const routing = useTabRouting(tools, initialAction);
  const tool = tools.toolFor(routing.tool);
  const Panel = tool === undefined ? undefined : panelOf(tool);
  return (
    <div className="tool-tab">
      <Navigation
        value={tool === undefined ? routing.tool : menuValueOf(tool)}
        menu={tools.menu}
        onChange={routing.choose}
      />
      <div className="tool-tab-area" data-action={routing.tool}>
        {tool === undefined || Panel === undefined ? null : (
          <Suspense key={routing.mount} fallback={null}>
            <OnMounted mount={routing.mount} onMounted={routing.mounted}>
              <Panel tool={tool} action={routing.tool} />
            </OnMounted>
          </Suspense>
        )}
      </div>
    </div>
  );
}

const panels = new Map<string, ComponentType<ToolPanelProps>>();

/** The panel of `tool`, its code loaded the first time it is shown. */
function panelOf(tool: CatalogueEntry): ComponentType<ToolPanelProps> {
  let panel = panels.get(tool.id);
  if (panel === undefined) {
    panel = lazy(tool.panel);
    panels.set(tool.id, panel);
  }
  return panel;
}

interface OnMountedProps {
  mount: number;
  onMounted: (mount: number) => void;
  children: ReactNode;
}

/**
 * Reports its content on screen. It sits inside the suspense boundary, so it commits only
 * with the loaded panel; layout effects run children first, so by then the panel's frame has
 * registered its listeners.
 */
function OnMounted({ mount, onMounted, children }: OnMountedProps) {
  useLayoutEffect(() => onMounted(mount), [mount, onMounted]);
  return children;
}
