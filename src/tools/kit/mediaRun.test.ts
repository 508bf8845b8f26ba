import { describe, expect, it } from 'vitest';
import { FRESH, type ListedFile } from './files';
import { allEndedWithoutResult, overallProgress, runningLabel } from './mediaRun';

const row = (change: Partial<ListedFile> = {}): ListedFile => ({
  name: 'a.mp3',
  path: `/a/${Math.random()}`,
  size: 1,
  ...FRESH,
  ...change,
});

describe('what a media run shows', () => {
  it.each([
    [[], undefined, 0],
    [[100, 50, 0], undefined, 50],
    // A listed row that never runs keeps the run below 100.
    [[100, 100, 0], undefined, 67],
    [[100, 100], 2, 100],
    [[33.4, 0], undefined, 17],
  ])('rows at %j over %s rows: %s%', (progress, counted, expected) => {
    const files = progress.map((value) => row({ progress: value }));
    expect(overallProgress(files, counted)).toBe(expected);
  });

  it('reads the running label with the share', () => {
    expect(runningLabel('Conversion in progress...', 42)).toBe('Conversion in progress... 42%');
  });

  it.each([
    ['no rows', [], false],
    ['all stopped', [{ completed: true, canceled: true }], true],
    [
      'stopped and failed',
      [
        { completed: true, canceled: true },
        { completed: true, error: 'x' },
      ],
      true,
    ],
    ['one made', [{ completed: true, canceled: true }, { completed: true }], false],
    ['one still going', [{ completed: true, canceled: true }, {}], false],
  ])('%s: canceled box %s', (_name, changes, expected) => {
    expect(allEndedWithoutResult(changes.map((change) => row(change)))).toBe(expected);
  });
});
