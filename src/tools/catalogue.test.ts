import { describe, expect, it } from 'vitest';
import { iconNames } from '../common/icons/names';
import { intakeEvents, TOOLS } from './catalogue';

const allEvents = TOOLS.flatMap((tool) => intakeEvents(tool));

describe('the tool catalogue', () => {
  it('names every tool and every intake event once', () => {
    expect(new Set(TOOLS.map((tool) => tool.id)).size).toBe(TOOLS.length);
    expect(new Set(allEvents).size).toBe(allEvents.length);
    for (const tool of TOOLS) expect(iconNames).toContain(tool.icon);
  });
});
