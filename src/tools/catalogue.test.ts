import { describe, expect, it } from 'vitest';
import { TAB_TOOLS, menuValueOf } from '../app/lib/tools';
import { menuGroups } from '../app/lib/menu';
import { iconNames } from '../common/icons/names';
import { routedTabOf } from '../tray/lib/openers';
import hostActions from '../../native/stand-ins/common/actions.cpp?raw';
import { intakeEvents, TOOLS, type CatalogueEntry, type ToolTabName } from './catalogue';

const TABS: readonly ToolTabName[] = ['image', 'video', 'audio', 'pdf', 'misc'];
const allEvents = TOOLS.flatMap((tool) => intakeEvents(tool));
const routedEvents = TOOLS.filter((tool) => tool.routed).flatMap((tool) => intakeEvents(tool));

/** The quoted ids of one table of the file-manager host's action list. */
function hostIds(table: 'kRoutedIds' | 'kMenu'): string[] {
  const start = hostActions.indexOf(`${table} = {`);
  const body = hostActions.slice(start, hostActions.indexOf('};', start));
  const pattern = table === 'kMenu' ? /MenuAction\{"([^"]+)"/g : /"([^"]+)"sv/g;
  return [...body.matchAll(pattern)].map((match) => match[1] ?? '');
}

describe('the tool catalogue', () => {
  it('names every tool and every intake event once', () => {
    expect(new Set(TOOLS.map((tool) => tool.id)).size).toBe(TOOLS.length);
    expect(new Set(allEvents).size).toBe(allEvents.length);
    for (const tool of TOOLS) expect(iconNames).toContain(tool.icon);
  });

  it.each(TABS)('gives the %s tab its menu and default tool, in catalogue order', (tab) => {
    const tools = TOOLS.filter((tool) => tool.tab === tab);
    const items = menuGroups(TAB_TOOLS[tab].menu).flatMap((group) => group.items);
    expect(items.map((item) => item.value)).toEqual(tools.map(menuValueOf));
    expect(items.map((item) => item.title)).toEqual(tools.map((tool) => tool.title));
    expect(TAB_TOOLS[tab].defaultTool).toBe(items[0]?.value);
    for (const tool of tools) {
      for (const event of intakeEvents(tool)) {
        expect(TAB_TOOLS[tab].toolFor(event)).toBe(tool);
      }
    }
  });

  it('routes the file manager’s requests to the tab of their tool, and no others', () => {
    for (const tool of TOOLS) {
      for (const event of intakeEvents(tool)) {
        expect([event, routedTabOf(event)]).toEqual([event, tool.routed ? tool.tab : undefined]);
      }
    }
  });

  it('lets the file-manager host send exactly the routed tools and presets', () => {
    expect(new Set(hostIds('kRoutedIds'))).toEqual(new Set(routedEvents));
    // Its menu offers a tool with presets only through them.
    const routed: readonly CatalogueEntry[] = TOOLS.filter((tool) => tool.routed);
    const offered = routed.flatMap((tool) =>
      tool.presets === undefined ? [tool.id] : tool.presets,
    );
    expect(new Set(hostIds('kMenu'))).toEqual(new Set(offered));
  });
});
