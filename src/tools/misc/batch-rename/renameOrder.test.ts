import { describe, expect, it } from 'vitest';
import { decideRenames, type RenameDecision } from './renameOrder';

const move: RenameDecision = { kind: 'move', aside: false };
const aside: RenameDecision = { kind: 'move', aside: true };
const refused = (reason: string): RenameDecision => ({ kind: 'refused', reason });

/** Steps "a>b" in folder /d; `disk` lists the names there now. */
function decide(steps: string[], disk: string[], problems: Record<string, string> = {}) {
  const there = new Set(disk.map((name) => `/d/${name}`));
  return decideRenames(
    steps.map((step) => {
      const [from = '', to = ''] = step.split('>');
      return { from: `/d/${from}`, to: `/d/${to}`, problem: problems[from] };
    }),
    (path) => there.has(path),
  );
}

describe('which renames go ahead', () => {
  it.each([
    ['a free name', ['a>b'], ['a'], [move]],
    ['its own name', ['a>a'], ['a'], [{ kind: 'same' }]],
    ['a name taken by a file not listed', ['a>b'], ['a', 'b'], [refused('b already exists.')]],
    ['a swap, both stepping aside first', ['a>b', 'b>a'], ['a', 'b'], [aside, aside]],
    ['a cycle of three', ['a>b', 'b>c', 'c>a'], ['a', 'b', 'c'], [aside, aside, aside]],
    ['a chain into a free name', ['a>b', 'b>c'], ['a', 'b'], [move, aside]],
    [
      'one new name for two files: the first in the list',
      ['a>c', 'b>c'],
      ['a', 'b'],
      [move, refused('Another file is renamed to c.')],
    ],
    [
      'a chain whose end is taken: every file keeps its name',
      ['a>b', 'b>c'],
      ['a', 'b', 'c'],
      [refused('b already exists.'), refused('c already exists.')],
    ],
    [
      'onto a file that keeps its own name',
      ['a>b', 'b>b'],
      ['a', 'b'],
      [refused('b already exists.'), { kind: 'same' }],
    ],
  ] as const)('%s', (_, steps, disk, expected) => {
    expect(decide([...steps], [...disk])).toEqual(expected);
  });

  it('keeps a file whose new name cannot be given, and refuses what would land on it', () => {
    expect(decide(['a>b', 'b>x/y'], ['a', 'b'], { b: 'The new name contains "/".' })).toEqual([
      refused('b already exists.'),
      refused('The new name contains "/".'),
    ]);
  });
});
