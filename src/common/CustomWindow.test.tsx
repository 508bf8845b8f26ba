import type { ReactElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { CustomWindow, pressStartsDrag, WindowHeader } from './CustomWindow';

const render = (element: ReactElement) => {
  const host = renderToStaticMarkup(element);
  return {
    html: host,
    header:
      /<div class="custom-window-header"[^>]*>(.*?)<\/div><div class="custom-window-body">/.exec(
        host,
      )?.[1],
  };
};

describe('CustomWindow', () => {
  it.each([
    ['a title', { title: 'Settings' }, '<span class="custom-window-title">Settings</span>'],
    ['no title: an empty drag strip', {}, ''],
    ['no header', { noHeader: true, title: 'Settings' }, undefined],
  ])('draws the header for %s', (_, props, header) => {
    const { html, header: drawn } = render(
      <CustomWindow {...props}>
        <main>page</main>
      </CustomWindow>,
    );
    expect(drawn).toBe(header);
    expect(html).toContain('<div class="custom-window-body"><main>page</main></div>');
    expect(html.includes('data-drag-region')).toBe(header !== undefined);
  });

  it('follows the title with the version once it is known', () => {
    expect(renderToStaticMarkup(<WindowHeader title="Vantorel" version="1.4.2" />)).toContain(
      '>Vantorel - 1.4.2</span>',
    );
  });

  it.each([
    ['first press of the primary button', 0, 1, true],
    ['a press the page synthesised', 0, 0, true],
    ['second press of a double click', 0, 2, false],
    ['secondary button', 2, 1, false],
    ['middle button', 1, 1, false],
  ])('moves the window on the %s', (_, button, clicks, drags) => {
    expect(pressStartsDrag(button, clicks)).toBe(drags);
  });
});
