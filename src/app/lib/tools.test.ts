import { describe, expect, it } from 'vitest';
import { intakeEvents, TOOLS, type ToolTabName } from '../../tools/catalogue';
import { menuGroups } from './menu';
import { TAB_TOOLS, menuValueOf } from './tools';

const TABS: readonly ToolTabName[] = ['image', 'video', 'audio', 'pdf', 'misc'];

describe('the tabs of the tool window', () => {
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
});
