// The tools of a tab: its menu, its routing event, and which tool shows a given tool id.
import type { IconName } from '../../common/icons';
import type { Menu, MenuItem } from './menu';

import type { ToolId, TransformEvent } from '../../common/toolRequests';

export type { ToolId };

/** The event on which a tab takes requests from the Finder route. */
export type RoutingEvent = TransformEvent;

export interface ToolSpec {
  /** The id its frame listens under. */
  readonly id: ToolId;
  readonly title: string;
  /** Preset ids that the tool also hears. */
  readonly presets?: readonly ToolId[];
  /** Download tools take no files. */
  readonly takesFiles: boolean;
}

export interface TabTools {
  readonly routingEvent: RoutingEvent;
  readonly defaultTool: ToolId;
  /** Whether the tab logs every request it takes. */
  readonly logsRequests: boolean;
  readonly menu: Menu;
  /** The tool that shows `id`, or undefined when the tab has none for it. */
  readonly toolFor: (id: ToolId) => ToolSpec | undefined;
}

/** One menu entry and the tool it shows. */
export interface ToolRow {
  readonly group: string;
  readonly icon: IconName;
  /** The menu value; for most tools the tool's own id. */
  readonly value: ToolId;
  readonly tool: ToolSpec;
}

/** A tool whose menu value is its id, with the menu title as its title. */
export function row(
  group: string,
  title: string,
  value: ToolId,
  icon: IconName,
  options: { presets?: readonly ToolId[]; takesFiles?: boolean; id?: ToolId } = {},
): ToolRow {
  const tool: ToolSpec = {
    id: options.id ?? value,
    title,
    takesFiles: options.takesFiles ?? true,
    ...(options.presets === undefined ? {} : { presets: options.presets }),
  };
  return { group, icon, value, tool };
}

/** The grouped menu of `rows`, groups in the order they first appear. */
export function menuOf(rows: readonly ToolRow[]): Menu {
  const groups = new Map<string, MenuItem[]>();
  for (const { group, icon, tool, value } of rows) {
    const items = groups.get(group) ?? [];
    items.push({ icon, title: tool.title, value });
    groups.set(group, items);
  }
  return groups;
}

/** Looks tools up by menu value, exactly (so no inherited member can pass for a tool). */
export function byValue(rows: readonly ToolRow[]): (id: ToolId) => ToolSpec | undefined {
  const tools = new Map(rows.map((entry) => [entry.value, entry.tool]));
  return (id) => tools.get(id);
}
