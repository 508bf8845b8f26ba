import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { CustomSelect } from './CustomSelect';
import { Select, optionValueOf, valueOfOption } from './Select';

const small = { width: 1 };
const large = { width: 2 };
const records = [
  { label: 'Small', value: small },
  { label: 'Large', value: large },
];
const numbers = [
  { label: 'Low', value: 10 },
  { label: 'High', value: 90 },
];

describe('Select', () => {
  it.each([
    ['label option picked back', numbers, '', ''],
    ['numeric item stays a number', numbers, '1', 90],
    ['record item is the record itself', records, '0', small],
    ['option index out of range', numbers, '7', ''],
  ])('maps a picked option to the bound value: %s', (_name, items, option, expected) => {
    expect(valueOfOption<unknown>(items, option)).toBe(expected);
  });

  it.each([
    ['empty value selects the label option', numbers, '', ''],
    ['number selects its item', numbers, 90, '1'],
    ['number text does not match a number', numbers, '90', ''],
    ['record matches by identity only', records, { width: 2 }, ''],
    ['same record selects its item', records, large, '1'],
  ])('selects the option of the bound value: %s', (_name, items, value, expected) => {
    expect(optionValueOf<unknown>(items, value)).toBe(expected);
  });

  it('shows the label option first while the value is empty, and disabled items', () => {
    const html = renderToStaticMarkup(
      <Select
        label="Select format"
        items={[
          { label: 'PNG', value: 'png' },
          { label: 'ICO', value: 'ico', disabled: true },
        ]}
        value=""
      />,
    );
    expect(html).toMatch(/<option value="" selected="">Select format<\/option>/);
    expect(html).toContain('<option value="1" disabled="">ICO</option>');
  });
});

describe('CustomSelect', () => {
  const items = [
    { label: 'H.264', value: 'h264', description: 'Plays everywhere' },
    { label: 'H.265', value: 'h265' },
  ];

  it.each([
    ['a matching value shows its item', 'h265', 'H.265'],
    ['an unmatched value shows the label', 'vp9', 'Codec'],
  ])('trigger text: %s', (_name, value, text) => {
    const html = renderToStaticMarkup(<CustomSelect label="Codec" items={items} value={value} />);
    expect(html).toContain(`<span class="truncate">${text}</span>`);
    expect(html).toContain('aria-label="Codec"');
  });
});
