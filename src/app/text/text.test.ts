import { describe, expect, it, vi } from 'vitest';
import {
  actionTypeOf,
  getCompletionPrompt,
  runLabelOf,
  SYSTEM_MESSAGE,
  TEXT_ACTIONS,
} from './actions';
import { MODEL, requestCompletion } from './completion';
import { fetchCountry } from './geolocation';
import {
  addLanguage,
  defaultLanguages,
  deleteLanguage,
  moveLanguage,
  numbered,
  storedLanguages,
  updateLanguage,
  type Language,
} from './languageList';
import { decodeBase64Text, readTextRequest } from './textEvent';

describe('instructions', () => {
  it.each([
    [
      'translate',
      { code: 'de', tone: 'Formal' },
      'Translate the following text to German language with a Formal tone.',
    ],
    ['translate', { code: 'en', tone: null }, 'Translate the following text to English language.'],
    [
      'translate',
      { code: 'ko', tone: 'Standard' },
      'Translate the following text to Korean language with a Standard tone.',
    ],
    // Codes the table does not know stand for themselves, never "undefined".
    ['translate', { code: 'us', tone: null }, 'Translate the following text to us language.'],
    ['condense', undefined, 'Make the following text more concise and to the point.'],
    ['rhyme', undefined, ''],
  ] as const)('%s to %j', (action, language, expected) => {
    expect(getCompletionPrompt(action, language)).toBe(expected);
  });

  it('labels the run button and names the signal of every action', () => {
    expect(TEXT_ACTIONS.map(runLabelOf)).toEqual([
      'Fix Grammar',
      'Improve Writing',
      'Make it Punchier',
      'Condense',
      'Expand',
      'Improve Structure',
      'Make it Positive',
      'Translate',
    ]);
    expect(runLabelOf('rhyme')).toBe('');
    expect(['make-it-punchier', 'expand-elaborate'].map(actionTypeOf)).toEqual([
      'MAKE_IT_PUNCHIER',
      'EXPAND_ELABORATE',
    ]);
  });
});

const reply = (status: number, body: unknown) =>
  new Response(typeof body === 'string' ? body : JSON.stringify(body), { status });

describe('the chat completion', () => {
  const request = {
    address: 'http://127.0.0.1:9/v1/chat/completions',
    key: 'sk-test-key-123',
    instruction: 'Make the following text more concise and to the point.',
    text: '  six thousand\ncharacters ',
  };

  it('sends one request with the model, the system message and the untrimmed text', async () => {
    const fetchFn = vi.fn(async () =>
      reply(200, { choices: [{ message: { content: '<b>x</b>' } }], usage: { total_tokens: 42 } }),
    );
    await expect(requestCompletion(request, fetchFn)).resolves.toEqual({
      content: '<b>x</b>',
      totalTokens: 42,
    });
    expect(fetchFn).toHaveBeenCalledTimes(1);
    const [address, init] = fetchFn.mock.calls[0] as unknown as [string, RequestInit];
    expect(address).toBe(request.address);
    expect(init.method).toBe('POST');
    expect(init.headers).toEqual({
      'Content-Type': 'application/json',
      Authorization: 'Bearer sk-test-key-123',
    });
    expect(JSON.parse(String(init.body))).toEqual({
      model: MODEL,
      messages: [
        { role: 'system', content: SYSTEM_MESSAGE },
        { role: 'user', content: `${request.instruction}\n   six thousand\ncharacters ` },
      ],
    });
  });

  it.each([
    [{ choices: [{ message: { content: null } }] }, { content: '', totalTokens: 0 }],
    [
      { choices: [{ message: { content: 'a' } }], usage: {} },
      { content: 'a', totalTokens: 0 },
    ],
  ])('reads %j', async (body, expected) => {
    await expect(requestCompletion(request, async () => reply(200, body))).resolves.toEqual(
      expected,
    );
  });

  it.each([
    [{ key: null }, 'No key for the AI text service is set up for this installation.'],
    [{ key: '' }, 'No key for the AI text service is set up for this installation.'],
    [{ address: undefined }, 'No AI text service is set up for this installation.'],
  ])('sends nothing with %j', async (change, text) => {
    const fetchFn = vi.fn();
    await expect(requestCompletion({ ...request, ...change }, fetchFn)).rejects.toThrow(text);
    expect(fetchFn).not.toHaveBeenCalled();
  });

  it.each([
    [
      reply(401, { error: { message: 'Incorrect API key' } }),
      'The AI text service answered 401: Incorrect API key',
    ],
    [reply(500, 'oops'), 'The AI text service answered 500'],
    [reply(200, { choices: [] }), 'The AI text service answered no choices.'],
    [reply(200, 'not json'), 'The AI text service answered no choices.'],
  ])('fails on an answer without text, never naming the key', async (answer, text) => {
    const failure = await requestCompletion(request, async () => answer).catch((e: Error) => e);
    expect(String(failure)).toBe(`Error: ${text}`);
  });
});

describe('the country', () => {
  it.each([
    ['a country', async () => reply(200, { country: 'DE' }), 'DE'],
    ['no JSON', async () => reply(200, '<html>'), 'N/A'],
    ['no text in country', async () => reply(200, { country: 7 }), 'N/A'],
    ['an error answer', async () => reply(500, { country: 'DE' }), 'N/A'],
    [
      'a refused connection',
      async () => {
        throw new TypeError('Load failed');
      },
      'N/A',
    ],
  ])('%s', async (_, fetchFn, expected) => {
    await expect(fetchCountry('http://127.0.0.1:9/json', fetchFn)).resolves.toBe(expected);
  });

  it('asks nothing without an address', async () => {
    const fetchFn = vi.fn();
    await expect(fetchCountry(undefined, fetchFn)).resolves.toBe('N/A');
    expect(fetchFn).not.toHaveBeenCalled();
  });
});

const codes = (list: readonly Language[]) => list.map((entry) => entry.code);

describe('the language list', () => {
  it.each([
    ['DE', 'de-DE', ['en', 'de']],
    ['US', 'en-US', ['en', 'us']],
    ['N/A', 'fr-FR', ['en', 'n/a', 'fr']],
    ['N/A', 'zh-Hans-CN', ['en', 'n/a', 'zh']],
    ['N/A', '', ['en', 'n/a']],
  ])('first use in %s with %s gives %j', (country, locale, expected) => {
    const list = defaultLanguages(country, locale);
    expect(codes(list)).toEqual(expected);
    expect(list.map((entry) => [entry.order, entry.tone])).toEqual(
      expected.map((_, index) => [index + 1, null]),
    );
  });

  const list: Language[] = [
    { code: 'en', order: 1, tone: null },
    { code: 'de', order: 2, tone: 'Formal' },
    { code: 'de', order: 3, tone: 'Formal' },
    { code: 'fr', order: 4, tone: 'Casual' },
  ];

  it('moves an entry, but not the first up or the last down', () => {
    expect(codes(moveLanguage(list, { code: 'fr', tone: 'Casual' }, 'up') ?? [])).toEqual([
      'en',
      'de',
      'fr',
      'de',
    ]);
    expect(moveLanguage(list, { code: 'en', tone: null }, 'up')).toBeUndefined();
    expect(moveLanguage(list, { code: 'fr', tone: 'Casual' }, 'down')).toBeUndefined();
    expect(moveLanguage(list, { code: 'fr', tone: null }, 'up')).toBeUndefined();
  });

  it('deletes and edits the first entry of a code and tone, and adds at the end', () => {
    const key = { code: 'de', tone: 'Formal' } as const;
    expect(deleteLanguage(list, key).map((entry) => entry.order)).toEqual([1, 3, 4]);
    expect(updateLanguage(list, key, { code: 'it', tone: 'Casual' })[1]).toEqual({
      code: 'it',
      order: 2,
      tone: 'Casual',
    });
    expect(addLanguage(list, key).at(-1)).toEqual({ ...key, order: 5 });
    expect(numbered(deleteLanguage(list, key)).map((entry) => entry.order)).toEqual([1, 2, 3]);
  });

  it('reads a stored list, leaving out what is no entry', () => {
    expect(
      storedLanguages([{ code: 'en', order: 1, tone: null }, { code: 'x', tone: 'Loud' }, 3, {}]),
    ).toEqual([{ code: 'en', order: 1, tone: null }]);
    expect(storedLanguages({ code: 'en' })).toBeUndefined();
  });
});

describe('the text event', () => {
  const base64 = (text: string) => btoa(String.fromCharCode(...new TextEncoder().encode(text)));
  it.each([
    [
      { action: 'translate', text: base64('Grüße, 世界') },
      { action: 'translate', text: 'Grüße, 世界' },
    ],
    [
      { action: 'condense', text: btoa('\xff\xfeok') },
      { action: 'condense', text: '\ufffd\ufffdok' },
    ],
    [
      { action: 'rhyme', text: '***' },
      { action: 'rhyme', text: undefined },
    ],
    [{ action: 'condense' }, { action: 'condense', text: undefined }],
    [{ text: base64('x') }, undefined],
  ])('%j', (payload, expected) => {
    expect(readTextRequest(payload)).toEqual(expected);
  });

  it('decodes empty Base64 to an empty text', () => {
    expect(decodeBase64Text('')).toBe('');
  });
});
