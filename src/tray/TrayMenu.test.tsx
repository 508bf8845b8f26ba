import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { trayMenu } from './menu';
import { QUIT_READY, QUITTING } from './quit';
import { TrayMenu } from './TrayMenu';

const none = { open: () => undefined, settings: () => undefined, quit: () => undefined };

/** The menu's rows as text: labels, "—" for rules, and "(off)" after disabled entries. */
function rows(html: string): string[] {
  return [...html.matchAll(/<li([^>]*)>(.*?)<\/li>|<li([^>]*)\/>/g)].map((match) => {
    if ((match[1] ?? match[3] ?? '').includes('separator')) return '—';
    const text = (match[2] ?? '').replace(/<[^>]+>/g, '');
    return (match[2] ?? '').includes('disabled=""') ? `${text} (off)` : text;
  });
}

describe('tray menu', () => {
  it.each([
    [
      'before the version is known',
      QUIT_READY,
      undefined,
      ['Open Vantorel', 'Settings', '—', 'Version ', '—', 'Quit'],
    ],
    [
      'while quitting',
      QUITTING,
      '0.0.319',
      ['Open Vantorel', 'Settings', '—', 'Version 0.0.319', '—', 'Quitting... (off)'],
    ],
  ])('shows its entries %s', (_name, quit, version, expected) => {
    const html = renderToStaticMarkup(<TrayMenu items={trayMenu(quit, none)} version={version} />);
    expect(rows(html)).toEqual(expected);
  });
});
