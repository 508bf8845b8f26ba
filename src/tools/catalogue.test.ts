import { describe, expect, it } from 'vitest';
import { iconNames } from '../common/icons/names';
import { intakeEvents, TOOLS } from './catalogue';
import { actionTypeOf, isIntakeId, PRESET_IDS, TOOL_IDS, type CatalogueEntry } from './panel';

const ROWS: readonly CatalogueEntry[] = TOOLS;
const allEvents = ROWS.flatMap((tool) => intakeEvents(tool));

describe('the tool catalogue', () => {
  it('names every tool and every intake event once', () => {
    expect(new Set(TOOLS.map((tool) => tool.id)).size).toBe(TOOLS.length);
    expect(new Set(allEvents).size).toBe(allEvents.length);
    for (const tool of TOOLS) expect(iconNames).toContain(tool.icon);
  });

  it('has one row for every tool id, in order, and lists every preset under its tool', () => {
    expect(TOOLS.map((tool) => tool.id)).toEqual([...TOOL_IDS]);
    expect(ROWS.flatMap((tool) => tool.presets ?? [])).toEqual([...PRESET_IDS]);
    for (const tool of ROWS) {
      for (const preset of tool.presets ?? []) expect(preset.startsWith(`${tool.id}-`)).toBe(true);
    }
    expect(
      ['image-convert', 'image-rotate-180', 'image-flip-sideways', 'toString'].map(isIntakeId),
    ).toEqual([true, true, false, false]);
  });

  it.each([
    ['image-convert', 'IMAGE_CONVERT'],
    ['batch-rename', 'BATCH_RENAME'],
    ['youtube-download', 'YOUTUBE_DOWNLOAD_VIDEO'],
    ['youtube-mp3', 'YOUTUBE_DOWNLOAD_MP3'],
    ['other-download', 'DOWNLOAD_VIDEO'],
  ] as const)('signals the runs of %s as %s', (id, actionType) => {
    expect(actionTypeOf(id)).toBe(actionType);
  });
});
