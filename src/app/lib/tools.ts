// The tools of a tab, from the catalogue: its menu, its routing event, and which tool shows a
// given tool id.
import { toolsOfTab, type CatalogueEntry, type ToolTabName } from '../../tools/catalogue';
import type { ToolId } from '../../tools/panel';
import { TRANSFORM_EVENT, type TransformEvent } from '../../tools/requests';
import type { Menu, MenuItem } from './menu';

/** The event on which a tab takes requests from the Finder route. */
export type RoutingEvent = TransformEvent;

export interface TabTools {
  readonly routingEvent: RoutingEvent;
  readonly defaultTool: ToolId;
  /** Whether the tab logs every request it takes. */
  readonly logsRequests: boolean;
  readonly menu: Menu;
  /** The tool that shows `id` (its id, a preset or its menu value); none when the tab has none. */
  readonly toolFor: (id: string) => CatalogueEntry | undefined;
}

const ROUTING: Readonly<Record<ToolTabName, { event: RoutingEvent; logs: boolean }>> = {
  image: { event: TRANSFORM_EVENT.media, logs: true },
  video: { event: TRANSFORM_EVENT.media, logs: false },
  audio: { event: TRANSFORM_EVENT.media, logs: false },
  pdf: { event: TRANSFORM_EVENT.pdf, logs: false },
  misc: { event: TRANSFORM_EVENT.misc, logs: false },
};

/** The menu value of a tool: its id unless the catalogue names another. */
export function menuValueOf(tool: CatalogueEntry): string {
  return tool.menuValue ?? tool.id;
}

/** The grouped menu of `tools`, groups in the order they first appear. */
export function menuOf(tools: readonly CatalogueEntry[]): Menu {
  const groups = new Map<string, MenuItem[]>();
  for (const tool of tools) {
    const items = groups.get(tool.group) ?? [];
    items.push({ icon: tool.icon, title: tool.title, value: menuValueOf(tool) });
    groups.set(tool.group, items);
  }
  return groups;
}

/**
 * Looks a tool up by its id, one of its presets or its menu value, exactly (so no inherited
 * member can pass for a tool).
 */
export function toolLookup(tools: readonly CatalogueEntry[]): TabTools['toolFor'] {
  const byValue = new Map<string, CatalogueEntry>(
    tools.flatMap((tool) => [
      [tool.id, tool],
      [menuValueOf(tool), tool],
      ...(tool.presets ?? []).map((preset): [string, CatalogueEntry] => [preset, tool]),
    ]),
  );
  return (id) => byValue.get(id);
}

function build(tab: ToolTabName): TabTools {
  const tools = toolsOfTab(tab);
  const first = tools[0];
  if (first === undefined) throw new Error(`the catalogue lists no tool of the tab ${tab}`);
  return {
    routingEvent: ROUTING[tab].event,
    defaultTool: first.id,
    logsRequests: ROUTING[tab].logs,
    menu: menuOf(tools),
    toolFor: toolLookup(tools),
  };
}

export const TAB_TOOLS: Readonly<Record<ToolTabName, TabTools>> = {
  image: build('image'),
  video: build('video'),
  audio: build('audio'),
  pdf: build('pdf'),
  misc: build('misc'),
};
