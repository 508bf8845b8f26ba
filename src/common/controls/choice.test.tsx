import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { Radio } from './Radio';
import { Toggle, flipped } from './Toggle';

/** The attributes of every input in rendered markup, whatever order React writes them in. */
const inputs = (html: string): Map<string, string>[] =>
  [...html.matchAll(/<input([^>]*)\/>/g)].map(
    (input) =>
      new Map(
        [...(input[1] ?? '').matchAll(/([\w-]+)="([^"]*)"/g)].map((a) => [a[1] ?? '', a[2] ?? '']),
      ),
  );

const checkedInputs = (html: string): string[] =>
  inputs(html)
    .filter((input) => input.has('checked'))
    .map((input) => input.get('value') ?? '');

describe('Radio', () => {
  it.each([
    ['b', ['b']],
    ['', []],
    ['z', []],
  ])('a group bound to %j turns on only its own button', (group, on) => {
    const html = renderToStaticMarkup(
      <>
        {['a', 'b', 'c'].map((value) => (
          <Radio key={value} label={value.toUpperCase()} value={value} group={group} />
        ))}
      </>,
    );
    expect(checkedInputs(html)).toEqual(on);
  });
});

describe('Toggle', () => {
  it.each([
    [false, false, true],
    [true, false, false],
    [false, true, undefined],
    [true, true, undefined],
  ])('from %j with disabled %j flips to %j', (current, disabled, next) => {
    expect(flipped(current, disabled)).toBe(next);
  });

  it('keeps a disabled switch in its state', () => {
    const html = renderToStaticMarkup(<Toggle value disabled />);
    const [input] = inputs(html);
    expect(input?.has('checked')).toBe(true);
    expect(input?.has('disabled')).toBe(true);
  });
});
