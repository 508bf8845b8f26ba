import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it, vi } from 'vitest';
import { SERVICE_SETTINGS_GLOBAL } from '../serviceSettings';
import { SupportNotice } from './SupportNotice';

const text = (html: string) => html.replace(/<[^>]+>/g, '');

describe('the notice of a failed form', () => {
  it.each([
    [
      'with a support address',
      { SUPPORT_EMAIL: 'help@example.org' },
      'Something went wrong. Please reach us at help@example.org',
    ],
    ['without one', {}, 'Something went wrong. Please try again later.'],
  ])('ends its sentence %s', (_, settings, sentence) => {
    vi.stubGlobal(SERVICE_SETTINGS_GLOBAL, settings);
    expect(text(renderToStaticMarkup(<SupportNotice />))).toBe(sentence);
  });
});
