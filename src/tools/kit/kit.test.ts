import { describe, expect, it } from 'vitest';
import { withDefaults } from './storedOptions';
import { keyPasses, valueOnLeave } from './numberInput';
import { CHOOSE_FOLDER, choicesFor, withPickedFolder } from './OutputFolderSelect';
import { filledShare } from './ProgressBar';
import { afterKey, afterLeave, tagsPlaceholder } from './tagsInput';
import { completionText, fileCountText, pdfCompletionText, removeOriginalLabel } from './texts';

describe('panel texts', () => {
  it.each([
    [1, '1 file added.'],
    [2, '2 files added.'],
    [0, '0 files added.'],
  ])('%i listed: %s', (count, text) => expect(fileCountText(count)).toBe(text));

  it.each([
    [1, 34.9, 1_234_567, { summary: '1 image converted.', saving: 'Saved you 34% (1.2 MB)' }],
    [3, -4.1, -20_500, { summary: '3 images converted.', saving: 'Size increased by 5% (21 KB)' }],
    [2, 0, 0, undefined],
  ])('%i files, %f per cent, %i bytes', (count, share, bytes, expected) => {
    expect(completionText('image', count, 'converted', share, bytes)).toEqual(expected);
  });

  it.each([
    [1, 'compressed', '1 PDF compressed.'],
    [4, 'split', '4 PDFs split.'],
  ])('%i PDFs %s: %s', (count, action, text) => {
    expect(pdfCompletionText(count, action)).toBe(text);
  });

  it.each([
    [false, false, 'Remove original file'],
    [true, false, 'Remove original files'],
    [false, true, 'Replace original file'],
  ])('plural %s, replacing %s: %s', (plural, replacing, label) => {
    expect(removeOriginalLabel(plural, replacing)).toBe(label);
  });
});

describe('the output folder choices', () => {
  const base = ['Same folder', 'Desktop', CHOOSE_FOLDER].map((value) => ({ label: value, value }));

  it('adds a picked folder by its last 20 characters and replaces an earlier one', () => {
    const once = withPickedFolder(base, '/home/ada/Pictures/holiday-2024/edited');
    expect(once.at(-1)).toEqual({
      label: '.../holiday-2024/edited',
      value: '/home/ada/Pictures/holiday-2024/edited',
    });
    const twice = withPickedFolder(once, '/tmp/out');
    expect(twice.map((choice) => choice.label)).toEqual([
      'Same folder',
      'Desktop',
      CHOOSE_FOLDER,
      '.../tmp/out',
    ]);
  });

  it.each([
    ['a stored folder path shows as picked', '/media/usb/out', '.../media/usb/out'],
    ['a named folder adds nothing', 'Desktop', CHOOSE_FOLDER],
    ['the folder after a reset adds nothing', 'Same folder', CHOOSE_FOLDER],
  ])('builds the choices that show the value set from outside: %s', (_, value, last) => {
    const options = ['Same folder', 'Desktop', CHOOSE_FOLDER];
    expect(choicesFor(options, value).at(-1)?.label).toBe(last);
    expect(choicesFor(options, value).some((choice) => choice.value === value)).toBe(true);
  });
});

describe('the number field', () => {
  it.each([
    ['1', 1, false, 10, false],
    ['0', 1, false, 10, true],
    ['9', 1, true, 10, true],
    ['Delete', 5, false, undefined, false],
    ['ArrowLeft', 5, false, undefined, false],
    ['Enter', 5, false, undefined, false],
    ['Backspace', 5, false, 10, true],
    ['7', 123, false, undefined, true],
  ])('key %s on %i (selection %s, max %s) passes: %s', (key, value, selection, max, passes) => {
    expect(keyPasses(key, value, selection, max)).toBe(passes);
  });

  it('sets an empty or zero field to its minimum when left', () => {
    expect([valueOnLeave('', 1), valueOnLeave('0', 3), valueOnLeave('42', 1)]).toEqual([1, 3, 42]);
  });
});

describe('stored options over the defaults', () => {
  const defaults = { suffix: { enabled: true, value: '-x' }, quality: 80, sizes: [16] };
  it.each([
    [
      'a whole record',
      { suffix: { enabled: false, value: '-y' }, quality: 10, sizes: [] },
      { suffix: { enabled: false, value: '-y' }, quality: 10, sizes: [] },
    ],
    ['an older record', { quality: 20 }, { ...defaults, quality: 20 }],
    [
      'fields of the wrong type',
      { quality: 'high', sizes: 'all', suffix: { enabled: 'yes' } },
      defaults,
    ],
    ['no record', null, defaults],
    ['a number', 5, defaults],
  ])('%s', (_, stored, expected) => {
    expect(withDefaults(defaults, stored)).toEqual(expected);
  });
});

describe('the chip field', () => {
  it('adds the text as typed, so "a " and "a" are two chips, and refuses a second "a"', () => {
    const first = afterKey('Enter', 'a ', []);
    expect(first).toEqual({ tags: ['a '], text: '', suppress: true });
    const second = afterKey('Tab', 'a', first.tags);
    expect(second).toEqual({ tags: ['a ', 'a'], text: '', suppress: true });
    const again = afterKey('Enter', 'a', second.tags);
    // The field empties, the list stays the same list (no change goes out).
    expect(again.text).toBe('');
    expect(again.tags).toBe(second.tags);
  });

  it.each([
    [
      'Tab on a blank text moves on',
      'Tab',
      '  ',
      ['x'],
      { tags: ['x'], text: '  ', suppress: false },
    ],
    [
      'Enter on nothing does nothing',
      'Enter',
      '',
      ['x'],
      { tags: ['x'], text: '', suppress: false },
    ],
    [
      'Backspace in an empty field takes the last chip',
      'Backspace',
      '',
      ['x', 'y'],
      { tags: ['x'], text: '', suppress: false },
    ],
    [
      'Backspace inside a text edits the text',
      'Backspace',
      'ab',
      ['x'],
      { tags: ['x'], text: 'ab', suppress: false },
    ],
    ['Backspace with no chips', 'Backspace', '', [], { tags: [], text: '', suppress: false }],
    ['a letter is typing', 'k', 'ab', ['x'], { tags: ['x'], text: 'ab', suppress: false }],
  ])('%s', (_, key, text, tags, expected) => {
    expect(afterKey(key, text, tags)).toEqual(expected);
  });

  it('adds a text that is not blank when the field is left', () => {
    expect(afterLeave('b', ['a']).tags).toEqual(['a', 'b']);
    expect(afterLeave(' ', ['a'])).toEqual({ tags: ['a'], text: ' ', suppress: false });
  });

  it('asks for the first chip, then for more', () => {
    expect([tagsPlaceholder([]), tagsPlaceholder(['a'])]).toEqual([
      'Press Tab/Enter to add...',
      'Type here...',
    ]);
  });
});

describe('the progress bar', () => {
  it.each([
    [undefined, undefined],
    [0, undefined],
    [Number.NaN, undefined],
    [-3, undefined],
    [42.5, 42.5],
    [130, 100],
  ])('%s per cent fills %s', (progress, share) => expect(filledShare(progress)).toBe(share));
});
