import { useLayoutEffect, type ReactNode } from 'react';
import { Navigation } from './Navigation';
import { ToolPlaceholder } from './ToolPlaceholder';
import type { TabTools, ToolId } from './lib/tools';
import { useTabRouting } from './lib/useTabRouting';

export interface ToolTabProps {
  tools: TabTools;
  /** The tool to start at, instead of the tab's default tool. */
  initialAction?: ToolId;
}

/** A tool tab: its menu at the left, the tool shown beside it, and its share of the routing. */
export function ToolTab({ tools, initialAction }: ToolTabProps) {
  const routing = useTabRouting(tools, initialAction);
  const tool = tools.toolFor(routing.tool);
  return (
    <div className="tool-tab">
      <Navigation value={routing.tool} menu={tools.menu} onChange={routing.choose} />
      <div className="tool-tab-area" data-action={routing.tool}>
        {tool === undefined ? null : (
          <OnMounted key={routing.mount} mount={routing.mount} onMounted={routing.mounted}>
            <ToolPlaceholder tool={tool} action={routing.tool} />
          </OnMounted>
        )}
      </div>
    </div>
  );
}

interface OnMountedProps {
  mount: number;
  onMounted: (mount: number) => void;
  children: ReactNode;
}

/**
 * Reports its content on screen. Layout effects run children first, so by then the content's
 * frame has registered its listeners.
 */
function OnMounted({ mount, onMounted, children }: OnMountedProps) {
  useLayoutEffect(() => onMounted(mount), [mount, onMounted]);
  return children;
}
