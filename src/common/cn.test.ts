import { describe, expect, it } from 'vitest';
import { cn, type ClassValue } from './cn';

describe('cn', () => {
  const cases: [string, ClassValue[], string][] = [
    ['joins texts in order', ['flex', 'items-center'], 'flex items-center'],
    ['skips empty, false and absent values', ['a', '', false, null, undefined, 'b'], 'a b'],
    ['flattens lists', [['a', ['b', false]], 'c'], 'a b c'],
    ['takes the names whose condition holds', [{ on: true, off: false, maybe: 0 }], 'on'],
    ['keeps the later of two paddings', ['p-2 text-white', 'p-4'], 'text-white p-4'],
    ['keeps the later of two text colours', ['text-white', 'text-black/50'], 'text-black/50'],
    ['keeps a size beside a colour', ['text-white', 'text-xxs'], 'text-white text-xxs'],
    ['keeps the later height', ['h-6', 'w-4', 'h-[27px]'], 'w-4 h-[27px]'],
    ['keeps side paddings beside the general one', ['p-2', 'px-4'], 'p-2 px-4'],
    ['resolves within one variant only', ['hover:bg-a', 'bg-b', 'hover:bg-c'], 'bg-b hover:bg-c'],
    ['keeps classes of no group', ['panel', 'panel', 'brand'], 'panel panel brand'],
    [
      'tells border width from colour',
      ['border', 'border-white/20', 'border-2'],
      'border-white/20 border-2',
    ],
    ['keeps the later display', ['hidden', 'flex'], 'flex'],
    [
      'keeps a direction beside the display',
      ['flex', 'flex-col', 'flex-1'],
      'flex flex-col flex-1',
    ],
    [
      'keeps one overflow per axis',
      ['overflow-x-hidden', 'overflow-y-auto'],
      'overflow-x-hidden overflow-y-auto',
    ],
    [
      'keeps a side border beside the colour',
      ['border-b', 'border-white/10', 'border-dashed'],
      'border-b border-white/10 border-dashed',
    ],
    ['keeps the later shadow', ['shadow', 'shadow-none'], 'shadow-none'],
    ['keeps weight beside family', ['font-bold', 'font-sfprotext'], 'font-bold font-sfprotext'],
    ['knows the extra small text size', ['text-xxs', 'text-sm'], 'text-sm'],
    ['knows the text face', ['font-mono', 'font-sfprotext'], 'font-sfprotext'],
    ['keeps the later theme colour', ['text-primary/80', 'text-white'], 'text-white'],
    ['keeps the later radius', ['rounded-sm', 'rounded-xl'], 'rounded-xl'],
  ];
  it.each(cases)('%s', (_case, inputs, expected) => {
    expect(cn(...inputs)).toBe(expected);
  });
});
