import { describe, expect, it } from 'vitest';
import { showsTextTab } from './textTab';

describe('showsTextTab', () => {
  it.each([
    ['a listed name', 'ada', ['ada'], true],
    ['a listed name in capitals', 'ADA Lovelace', ['ada'], true],
    ['a name containing a listed one', 'Madam', ['ada'], true],
    ['an unlisted name', 'grace', ['ada'], false],
    ['an empty list', 'ada', [], false],
    ['a blank entry in the list', 'grace', ['', ' '], false],
    ['no stored name', undefined, ['ada'], false],
    ['a stored name that is no text', 42, ['42'], false],
  ])('%s: %s', (_, name, list, shown) => {
    expect(showsTextTab(name, list)).toBe(shown);
  });
});
