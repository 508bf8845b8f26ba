import { describe, expect, it } from 'vitest';
import hostActions from '../../../native/stand-ins/common/actions.cpp?raw';
import { intakeEvents, TOOLS, type CatalogueEntry } from '../../tools/catalogue';
import { routedTabOf } from './openers';

const routedEvents = TOOLS.filter((tool) => tool.routed).flatMap((tool) => intakeEvents(tool));

/** The quoted ids of one table of the file-manager host's action list. */
function hostIds(table: 'kRoutedIds' | 'kMenu'): string[] {
  const start = hostActions.indexOf(`${table} = {`);
  const body = hostActions.slice(start, hostActions.indexOf('};', start));
  const pattern = table === 'kMenu' ? /MenuAction\{"([^"]+)"/g : /"([^"]+)"sv/g;
  return [...body.matchAll(pattern)].map((match) => match[1] ?? '');
}

describe('the routes of the file manager’s requests', () => {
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
    const offered = routed.flatMap((tool): readonly string[] =>
      tool.presets === undefined ? [tool.id] : tool.presets,
    );
    expect(new Set(hostIds('kMenu'))).toEqual(new Set(offered));
  });
});
