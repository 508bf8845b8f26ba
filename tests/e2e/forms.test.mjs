// The feedback form of the tool window's settings pane and the bug-report forms (in the pane
// and on the report page) against a loopback stand-in of the hosted database: the exact rows
// and uploads, a picture picked in the real file chooser and converted with the tool library's
// ImageMagick, each failing step by fault injection, and an installation without the service.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { HostedDatabaseFake } from './lib/hosted_database.mjs';
import { pageOf } from './lib/page_input.mjs';
import { solidPng } from './lib/png.mjs';
import { Profile, Running } from './lib/program.mjs';
import { programPid } from './lib/program_process.mjs';
import { privateSession } from './lib/private_session.mjs';
import { saveScreen } from './lib/screens.mjs';
import { installToolLibrary } from './lib/tool_library.mjs';
import { sleep, waitFor } from './lib/wait.mjs';

const run = promisify(execFile);
const KEY = 'eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.forms-test-key';
const SUPPORT = 'help@vantorel.example';
const NOTICE = `Something went wrong. Please reach us at ${SUPPORT}`;

async function openWindow(app, label, url, width, height) {
  const made = await app.invoke('tray', 'plugin:webview|create_webview_window', {
    options: { label, url, width, height, transparent: true, title: label },
  });
  assert.ok('ok' in made, JSON.stringify(made));
  await app.waitUntilReady(label);
}

/** The tool window that a start with a name opens, on its settings tab. */
async function showSettingsTab(app) {
  await app.waitUntilReady('app');
  await app.execute('app', `window.__FW__.emit('activate', 'settings')`);
  await waitFor(
    () => app.execute('app', `return document.querySelector('[data-pane=settings]') !== null`),
    {
      what: 'the settings tab',
    },
  );
}

describe('feedback and bug report', () => {
  const profile = new Profile('forms');
  profile.writeData({ name: 'Ada', settings: { enableHotkey: false } });
  installToolLibrary(profile);
  let session;
  let fake;
  let app;
  const pane = () => pageOf(app, 'app');
  const report = () => pageOf(app, 'report');
  const xdotool = (...args) => run('xdotool', args, { env: { ...process.env, ...session.env } });
  const log = () => profile.readLog();
  /** Ids of the program's shown windows, leaving out GTK's 1-pixel helper windows. */
  const shownWindows = async () => {
    const { stdout } = await xdotool(
      'search',
      '--onlyvisible',
      '--pid',
      String(programPid(app)),
      '',
    );
    const shown = [];
    for (const id of stdout.trim().split('\n').filter(Boolean)) {
      const { stdout: geometry } = await xdotool('getwindowgeometry', '--shell', id);
      if (!/^WIDTH=1$/m.test(geometry)) shown.push(id);
    }
    return shown;
  };

  before(async () => {
    session = await privateSession();
    fake = await HostedDatabaseFake.start(KEY);
    profile.writeInstallation({
      endpoints: { hosted_database: fake.origin },
      support: { email: SUPPORT },
      constants: { SUPABASE_ANON_KEY: KEY },
    });
    app = await Running.start(profile, { env: session.env });
    await showSettingsTab(app);
  });
  after(async () => {
    await app?.stop();
    await fake?.stop();
    await session?.stop();
    profile.remove();
  });

  const choose = (value) => pane().click(`.navigation-item[data-value=${value}]`);
  const submitEnabled = (page) =>
    page.run(`return !document.querySelector('[data-submit]').disabled`);
  const noticeText = (page) => page.text('[data-error-notice]');

  test('feedback: one row per submission, the form cleared, a thank-you for two seconds', async () => {
    await choose('feedback');
    await waitFor(() => pane().text('[data-form=feedback] h2'), { what: 'the feedback form' });
    assert.equal(await submitEnabled(pane()), false);
    await pane().type('[data-form=feedback] textarea', 'Lovely tool');
    await pane().click('[data-submit]');
    await waitFor(() => fake.feedback.length === 1, { what: 'the feedback row' });
    assert.deepEqual(fake.feedback, [
      { name: 'Ada', email: '', message: 'Lovely tool', version: '0.0.319' },
    ]);
    await waitFor(() => pane().text('[data-success-notice]'), { what: 'the thank-you note' });
    assert.equal(await pane().text('[data-success-notice]'), 'Thank you for your feedback!');
    await saveScreen(app, 'app', 'feedback-thanks');
    assert.equal(await pane().run(`return document.querySelector('textarea').value`), '');
    await waitFor(async () => (await pane().text('[data-success-notice]')) === null, {
      what: 'the note to go',
    });
    assert.match(log(), /Feedback submitted successfully/);
  });

  test('feedback: an address that is no address stops at the field', async () => {
    await pane().type('[data-form=feedback] input[type=email]', 'not an address');
    await pane().type('[data-form=feedback] textarea', 'Hello');
    await pane().click('[data-submit]');
    await sleep(500);
    assert.equal(fake.feedback.length, 1);
  });

  test('feedback: a refused row shows the notice and keeps the text', async () => {
    await pane().type('[data-form=feedback] input[type=email]', 'ada@example.com');
    fake.failNext((r) => r.path === '/rest/v1/feedback', 400, 'feedback refused');
    await pane().click('[data-submit]');
    await waitFor(() => noticeText(pane()), { what: 'the error notice' });
    assert.equal(await noticeText(pane()), NOTICE);
    assert.match(log(), /Submit feedback error: feedback refused/);
    assert.equal(await pane().run(`return document.querySelector('textarea').value`), 'Hello');
    await saveScreen(app, 'app', 'feedback-error');
    // A second try goes through; the notice stays beside the thank-you until the form is new.
    await pane().click('[data-submit]');
    await waitFor(() => pane().text('[data-success-notice]'), { what: 'the thank-you note' });
    assert.equal(await noticeText(pane()), NOTICE);
    assert.deepEqual(fake.feedback.at(-1), {
      name: 'Ada',
      email: 'ada@example.com',
      message: 'Hello',
      version: '0.0.319',
    });
    await choose('general');
    await choose('feedback');
    await waitFor(() => pane().text('[data-form=feedback] h2'), { what: 'a new feedback form' });
    assert.equal(await noticeText(pane()), null);
  });

  test('report in the pane: a picked PNG goes up converted, and the window stays', async () => {
    const picture = join(profile.home, 'screen shot.png');
    writeFileSync(picture, solidPng(8, 6));
    await choose('report-bug');
    await waitFor(() => pane().text('[data-form=report] h2'), { what: 'the report form' });
    await pane().type('[data-form=report] textarea', 'The crop box jumps');

    // The real file chooser. There is no window manager to give it the keyboard, so the test
    // does what a click on it would.
    const known = new Set(await shownWindows());
    await pane().click('[data-attach]');
    const chooser = await waitFor(async () => (await shownWindows()).find((id) => !known.has(id)), {
      what: 'the file chooser',
    });
    await xdotool('windowfocus', '--sync', chooser);
    await xdotool('key', 'ctrl+l');
    await xdotool('type', '--delay', '20', picture);
    // The chooser takes Return only once it has looked the typed path up; a key sent to its
    // window alone goes nowhere else once it has closed.
    await waitFor(
      async () => {
        if (!(await shownWindows()).includes(chooser)) return true;
        await xdotool('key', '--window', chooser, 'Return').catch(() => undefined);
        return false;
      },
      { interval: 250, what: 'the chooser to take the picture' },
    );
    await waitFor(() => pane().text('[data-attachments]'), { what: 'the picked picture' });
    assert.equal(await pane().text('[data-attach]'), 'Change Attachments');
    await saveScreen(app, 'app', 'report-pane');

    const before = fake.reports.size;
    await pane().click('[data-submit]');
    await waitFor(
      () => fake.reports.size === before + 1 && fake.received('PATCH', '/rest/').length > 0,
      {
        what: 'the completed report',
      },
    );
    const row = [...fake.reports.values()].at(-1);
    assert.equal(row.name, 'Ada');
    assert.equal(row.description, 'The crop box jumps');
    assert.equal(row.attachments.length, 1);
    assert.match(
      row.attachments[0],
      new RegExp(`/object/public/attachments/${row.id}/[\\w-]{21}\\.avif$`),
    );
    const path = row.attachments[0].split('/object/public/')[1];
    const bytes = fake.object(path);
    assert.equal(bytes.subarray(4, 12).toString('latin1'), 'ftypavif');
    await waitFor(() => pane().text('[data-success-notice]'), { what: 'the success note' });
    assert.equal(await pane().run(`return document.querySelector('[data-overlay]')`), null);
    assert.match(log(), /Attachment uploaded to http:\/\/127\.0\.0\.1:\d+\/storage/);
  });

  test('report page: no name, the log uploaded, then the window closes by itself', async () => {
    await openWindow(app, 'report', 'report.html', 520, 560);
    await saveScreen(app, 'report', 'report-page');
    await report().type('textarea', 'Nothing opens');
    await report().type('input[type=email]', 'grace@example.com');
    await report().click('[data-submit]');
    await waitFor(
      async () => (await report().text('[data-overlay-message]'))?.startsWith('Window closing in'),
      { what: 'the closing countdown' },
    );
    await saveScreen(app, 'report', 'report-closing');
    const row = [...fake.reports.values()].at(-1);
    assert.deepEqual(
      { ...row, id: undefined, log_path: undefined },
      {
        id: undefined,
        email: 'grace@example.com',
        description: 'Nothing opens',
        version: '0.0.319',
        log_path: undefined,
        attachments: [],
      },
    );
    const uploadedLog = fake.object(`attachments/${row.id}/logs.txt`).toString();
    assert.match(uploadedLog, /Submitting report\.\.\./);
    assert.equal(uploadedLog.includes(KEY), false, 'the uploaded log holds the service key');
    await waitFor(async () => ![...(await app.windows()).values()].includes('report'), {
      timeout: 10_000,
      what: 'the report window to close',
    });
  });

  for (const [step, match, text] of [
    ['the row', (r) => r.path === '/rest/v1/bug_reports', 'Failed to create bug report: no row'],
    ['the log', (r) => r.path.endsWith('/logs.txt'), 'Failed to upload logs: no log'],
  ]) {
    test(`report: a refused ${step} shows the notice and logs its text`, async () => {
      await choose('general');
      await choose('report-bug');
      await waitFor(() => pane().text('[data-form=report] h2'), { what: 'a new report form' });
      await pane().type('[data-form=report] textarea', `fails at ${step}`);
      fake.failNext(match, 400, text.split(': ')[1]);
      await pane().click('[data-submit]');
      await waitFor(() => noticeText(pane()), { what: 'the error notice' });
      assert.equal(await noticeText(pane()), NOTICE);
      assert.match(log(), new RegExp(`Report submission failed: ${text}`));
    });
  }
});

describe('forms without a hosted database', () => {
  const profile = new Profile('forms-unset');
  profile.writeData({ name: 'Ada', settings: { enableHotkey: false } });
  let app;

  before(async () => {
    profile.writeInstallation({ support: { email: SUPPORT } });
    app = await Running.start(profile);
    await showSettingsTab(app);
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('feedback and report say what went wrong and come back', async () => {
    const pane = pageOf(app, 'app');
    for (const [value, form] of [
      ['feedback', 'feedback'],
      ['report-bug', 'report'],
    ]) {
      await pane.click(`.navigation-item[data-value=${value}]`);
      await waitFor(() => pane.text(`[data-form=${form}] h2`), { what: `the ${form} form` });
      await pane.type(`[data-form=${form}] textarea`, 'Hello');
      await pane.click('[data-submit]');
      await waitFor(() => pane.text('[data-error-notice]'), { what: `the ${form} notice` });
      assert.equal(await pane.text('[data-error-notice]'), NOTICE);
      assert.equal(await pane.run(`return document.querySelector('[data-overlay]')`), null);
    }
    assert.match(profile.readLog(), /hosted database address is not configured/);
  });
});
