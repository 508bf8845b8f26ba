import type { ReactElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it, vi } from 'vitest';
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

  it.each([
    [
      'on the right, as the desktop lays them out',
      'menu:minimize,maximize,close',
      ['close', 'minimize', 'maximize'],
      'end:Minimize,Maximize,Close',
    ],
    [
      'on the left, without maximize for a window that cannot grow',
      'close,minimize,maximize:',
      ['close', 'minimize'],
      'start:Close,Minimize',
    ],
    ['none where the window manager draws the title bar', undefined, [], ''],
  ])('carries the window buttons %s', (_, layout, controls, expected) => {
    if (layout !== undefined) vi.stubGlobal('__FW_WINDOW_FRAME__', { layout, controls });
    const html = renderToStaticMarkup(<CustomWindow title="Settings">page</CustomWindow>);
    // Each group of buttons in the header, with its labels in order.
    const groups = [
      ...html.matchAll(
        /custom-window-controls-(start|end)">((?:<button[^>]*aria-label="\w+"[^>]*>.*?<\/button>)+)/g,
      ),
    ].map(
      ([, side, buttons]) =>
        `${side}:${[...(buttons ?? '').matchAll(/aria-label="(\w+)"/g)].map((m) => m[1]).join(',')}`,
    );
    expect(groups.join('|')).toBe(expected);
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
