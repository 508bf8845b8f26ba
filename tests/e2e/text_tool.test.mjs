// The Text tab against loopback stand-ins of the AI text service and the geolocation service:
// the first list of languages from the country and the system language, the exact requests of
// a rewrite, a translation and a text sent from outside, a reply holding markup shown as the
// text it is, a failed request, and no request at all where the installation sets no key.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { AiTextService } from './lib/ai_text_service.mjs';
import { pageOf } from './lib/page_input.mjs';
import { IDENTIFIER, Profile, Running } from './lib/program.mjs';
import { saveScreen } from './lib/screens.mjs';
import { waitFor } from './lib/wait.mjs';

const KEY = 'sk-e2e-text-key-never-logged';
const SYSTEM =
  'You are an expert assistant that specializes in text transformation. Depending on the selected option, you will either correct grammar, improve writing, make the text punchier, condense it, expand and elaborate, improve structure, make it more positive or translate it. Maintain the original tone and meaning as much as possible. Do not include markup or explanations.';
const FIX_GRAMMAR =
  'Correct any grammar, spelling, and punctuation errors in the following text while maintaining its original tone and meaning.';
const CONDENSE = 'Make the following text more concise and to the point.';
// The system language the locale service reports: German.
const GERMAN = { LC_ALL: '', LC_MESSAGES: 'de_DE.UTF-8' };

async function startTextTab(profile) {
  const app = await Running.start(profile, { env: GERMAN });
  await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
    what: 'the tool window',
  });
  await app.waitUntilReady('app');
  await waitFor(
    () => app.execute('app', 'return !!document.querySelector("[data-tab-cell=text]")'),
    {
      what: 'the Text tab for a listed user',
    },
  );
  await pageOf(app, 'app').click('[data-tab-cell="text"]');
  await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-language]")'), {
    what: 'the languages',
  });
  return app;
}

const languageRows = (app) =>
  app.execute(
    'app',
    `return [...document.querySelectorAll('[data-language]')].map(
       (row) => [row.dataset.language, row.dataset.tone, row.textContent.replace('•••', '')])`,
  );

describe('the Text tab', () => {
  const profile = new Profile('text-tool');
  let service;
  let app;
  let page;
  const shot = (name) => saveScreen(app, 'app', name);
  const revised = () => page.text('[data-revised]');
  const typeText = (text) => page.type('[data-editor]', text);
  const run = () => page.click('[data-run]');
  const nextCompletion = async (count) => {
    await waitFor(() => service.completions().length >= count, { what: `request ${count}` });
    return service.completions()[count - 1];
  };

  before(async () => {
    service = await AiTextService.start();
    profile.writeInstallation({
      endpoints: { ai_text: service.origin, ip_geolocation: `${service.origin}/json` },
      constants: { OPEN_API_KEY: KEY },
      special_user_names: ['ada'],
    });
    profile.writeData({ name: 'Ada Lovelace', settings: { enableHotkey: false } });
    app = await startTextTab(profile);
    page = pageOf(app, 'app');
  });
  after(async () => {
    await app?.stop();
    await service?.stop();
    profile.remove();
  });

  test('the first languages come from the country and the system language', async () => {
    // English, then the country DE; the system language de is there already.
    assert.deepEqual(await languageRows(app), [
      ['en', '', '🇬🇧English'],
      ['de', '', '🇩🇪German'],
    ]);
    const [where] = service.geolocations();
    assert.equal(service.geolocations().length, 1);
    assert.equal(where.method, 'GET');
    assert.equal(where.headers.authorization, undefined);
    assert.equal(await page.text('[data-counter]'), '0 / 5,000');
    assert.ok(await app.execute('app', 'return document.querySelector("[data-run]").disabled'));
    await shot('text-empty');
  });

  test('a rewrite sends one exact request and shows a reply holding markup as its text', async () => {
    const text = '  Their is <b>two</b> speling erors,\n  in this  text. ';
    const reply =
      '<img src=x onerror="window.__pwned = 1"><b>There are two</b> errors & <i>fixes</i>\n\n  kept  spaces';
    await typeText(text);
    assert.equal(await page.text('[data-counter]'), `${text.trim().length} / 5,000`);
    assert.equal(await page.text('[data-run]'), 'Fix Grammar');
    service.reply(reply, { delayMs: 1500 });
    await run();
    await waitFor(
      () => app.execute('app', 'return !!document.querySelector("[data-processing]")'),
      {
        what: 'the processing cover',
      },
    );
    await shot('text-running');
    await waitFor(async () => (await revised()) === reply, { what: 'the revised text' });

    const request = await nextCompletion(1);
    assert.equal(request.method, 'POST');
    assert.equal(request.headers.authorization, `Bearer ${KEY}`);
    assert.equal(request.headers['content-type'], 'application/json');
    assert.deepEqual(request.json, {
      model: 'gpt-4o-mini',
      messages: [
        { role: 'system', content: SYSTEM },
        { role: 'user', content: `${FIX_GRAMMAR}\n ${text}` },
      ],
    });
    // The markup is text: no element was made of it, and nothing ran.
    assert.deepEqual(
      await app.execute(
        'app',
        'return [document.querySelector("[data-revised]").children.length, window.__pwned ?? null]',
      ),
      [0, null],
    );
    assert.equal(
      await app.execute(
        'app',
        'return getComputedStyle(document.querySelector("[data-revised]")).whiteSpace',
      ),
      'pre-wrap',
    );
    assert.equal(
      await page.text('[data-text-pane="Revised"] [data-counter]'),
      `${reply.length} / 5,000`,
    );
    await shot('text-done');
  });

  test('a translation names the chosen language and its tone', async () => {
    await page.click('[data-language="de"]');
    assert.equal(await page.text('[data-run]'), 'Translate');
    service.reply('Ihr Text');
    await run();
    const first = await nextCompletion(2);
    assert.equal(
      first.json.messages[1].content.split('\n')[0],
      'Translate the following text to German language.',
    );
    await waitFor(async () => (await revised()) === 'Ihr Text', { what: 'the translation' });

    // A new language with a tone, through the dialog.
    await page.click('[data-add-language]');
    await app.execute(
      'app',
      `const select = document.querySelector('[data-language-modal] select');
       select.value = [...select.options].find((o) => o.textContent === 'French').value;
       select.dispatchEvent(new Event('change', { bubbles: true }));
       [...document.querySelectorAll('[data-language-modal] label')]
         .find((label) => label.textContent === 'Formal').click();`,
    );
    await shot('text-language-dialog');
    await page.click('[data-submit-language]');
    await waitFor(async () => (await languageRows(app)).length === 3, { what: 'the new language' });
    assert.deepEqual((await languageRows(app))[2], ['fr', 'Formal', '🇫🇷FrenchFormal']);
    // The list is kept in the store file once it was changed.
    const stored = await waitFor(
      () => {
        const data = JSON.parse(readFileSync(join(profile.data, IDENTIFIER, 'data.bin'), 'utf8'));
        return data.languages;
      },
      { what: 'the stored languages' },
    );
    assert.deepEqual(stored, [
      { code: 'en', order: 1, tone: null },
      { code: 'de', order: 2, tone: null },
      { code: 'fr', order: 3, tone: 'Formal' },
    ]);
    await page.click('[data-language="fr"]');
    service.reply('Votre texte');
    await run();
    const second = await nextCompletion(3);
    assert.equal(
      second.json.messages[1].content.split('\n')[0],
      'Translate the following text to French language with a Formal tone.',
    );
    await waitFor(async () => (await revised()) === 'Votre texte', { what: 'the translation' });
  });

  test('a text sent from outside selects its action and runs at once', async () => {
    const text = 'Ünïcode text, sent   from outside.';
    service.reply('Short.');
    await app.execute('tray', `window.__FW__.emit('text', arguments[0])`, [
      { action: 'condense', text: Buffer.from(text, 'utf8').toString('base64') },
    ]);
    const request = await nextCompletion(4);
    assert.equal(request.json.messages[1].content, `${CONDENSE}\n ${text}`);
    await waitFor(async () => (await revised()) === 'Short.', { what: 'the condensed text' });
    assert.equal(
      await app.execute('app', 'return document.querySelector("[data-editor]").value'),
      text,
    );
    assert.equal(await page.text('[data-run]'), 'Condense');
  });

  test('a refused request keeps the revised text, says why, and logs no key', async () => {
    service.replies.push({
      status: 401,
      body: { error: { message: 'Incorrect API key provided' } },
    });
    await run();
    await nextCompletion(5);
    await waitFor(() => page.text('[data-failure]'), { what: 'the failure' });
    assert.equal(
      await page.text('[data-failure]'),
      'The AI text service answered 401: Incorrect API key provided',
    );
    assert.equal(await revised(), 'Short.');
    const log = await waitFor(
      () => profile.readLog().includes('Error in executeCompletion: ') && profile.readLog(),
      { what: 'the log line' },
    );
    assert.match(
      log,
      /Error in executeCompletion: The AI text service answered 401: Incorrect API key provided/,
    );
    assert.ok(!log.includes(KEY), 'the log holds no key');
    await shot('text-failed');
  });
});

describe('the Text tab without a key or a geolocation service', () => {
  const profile = new Profile('text-tool-no-key');
  let service;
  let app;

  before(async () => {
    service = await AiTextService.start();
    profile.writeInstallation({
      endpoints: { ai_text: service.origin },
      special_user_names: ['ada'],
    });
    profile.writeData({ name: 'ada', settings: { enableHotkey: false } });
    app = await startTextTab(profile);
  });
  after(async () => {
    await app?.stop();
    await service?.stop();
    profile.remove();
  });

  test('sends nothing, and says why', async () => {
    const page = pageOf(app, 'app');
    // No country: "n/a" stands for it; the system language follows.
    assert.deepEqual(await languageRows(app), [
      ['en', '', '🇬🇧English'],
      ['n/a', '', 'n/a'],
      ['de', '', '🇩🇪German'],
    ]);
    await page.type('[data-editor]', 'Some text.');
    await page.click('[data-run]');
    await waitFor(() => page.text('[data-failure]'), { what: 'the failure' });
    assert.equal(
      await page.text('[data-failure]'),
      'No key for the AI text service is set up for this installation.',
    );
    assert.deepEqual(service.requests, []);
    await saveScreen(app, 'app', 'text-no-key');
  });
});
