// Convert Font on fonts made here with Debian's FontForge and woff2: every target from every other
// format, through the tool library's own FontForge and woff2_decompress; two fonts of one name
// from two folders converted into one chosen folder give two outputs, each the font it came
// from; a file that is no font fails alone, and is kept.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  closeSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  openSync,
  readdirSync,
  readSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pageOf } from './lib/page_input.mjs';
import { Profile, Running } from './lib/program.mjs';
import { choose as chooseIn, handFiles, showTool, waitForEnd } from './lib/tool_panel.mjs';
import { saveScreen } from './lib/screens.mjs';
import { waitFor } from './lib/wait.mjs';

const FONTFORGE = '/usr/bin/fontforge';

/** A font with one glyph whose PostScript name is `name`, in the format of `path`'s extension. */
function makeFont(path, name) {
  execFileSync(
    FONTFORGE,
    [
      '-quiet',
      '-lang=ff',
      '-c',
      'New(); SetFontNames($2, $2, $2); Select(0u41); SetWidth(600); Generate($1);',
      path,
      name,
    ],
    { stdio: ['ignore', 'ignore', 'ignore'] },
  );
}

/** The PostScript name of the font at `path`, as FontForge reads it. */
const fontName = (path) =>
  execFileSync(FONTFORGE, ['-quiet', '-lang=ff', '-c', 'Open($1); Print($fontname);', path], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore'],
  }).trim();

/** The first four bytes, which name the kind of font file. */
function signature(path) {
  const bytes = Buffer.alloc(4);
  const fd = openSync(path, 'r');
  readSync(fd, bytes, 0, 4, 0);
  closeSync(fd);
  return bytes.toString('latin1');
}
const SIGNATURES = { ttf: '\0\x01\0\0', otf: 'OTTO', woff: 'wOFF', woff2: 'wOF2' };

describe('Convert Font', () => {
  const profile = new Profile('font-convert');
  let app;
  let page;
  let fonts;
  const desktop = join(profile.home, 'Desktop');
  const shot = (name) => saveScreen(app, 'app', name);

  before(async () => {
    profile.writeData({ name: 'Ada', settings: { enableHotkey: false, enableAutoStart: false } });
    const dir = (name) => {
      const path = join(profile.home, name);
      mkdirSync(path, { recursive: true });
      return path;
    };
    const [one, two, more] = [dir('one'), dir('two'), dir('more fonts')];
    mkdirSync(desktop);
    fonts = {
      oneA: join(one, 'a.ttf'),
      twoA: join(two, 'a.ttf'),
      b: join(more, 'b.otf'),
      c: join(more, 'c.woff'),
      d: join(more, 'd.woff2'),
      notes: join(more, 'notes.txt'),
    };
    makeFont(fonts.oneA, 'OneA');
    makeFont(fonts.twoA, 'TwoA');
    makeFont(fonts.b, 'Bee');
    makeFont(fonts.c, 'Sea');
    const plain = join(more, 'd.ttf');
    makeFont(plain, 'Dee');
    execFileSync('/usr/bin/woff2_compress', [plain], { stdio: 'ignore' });
    rmSync(plain);
    writeFileSync(fonts.notes, 'These are notes, not a font.\n');
    for (const [kind, path] of Object.entries(fonts)) {
      if (kind !== 'notes') assert.equal(signature(path), SIGNATURES[path.split('.').pop()]);
    }

    app = await Running.start(profile);
    await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
      what: 'the tool window',
    });
    await app.waitUntilReady('app');
    page = pageOf(app, 'app');
    await showTool(app, 'misc', 'font-convert');
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  /** With the automatic start off, files handed over are only listed. */
  const hand = (paths) => handFiles(app, 'font-convert', paths);
  /** The choices of the option row `label`: which are disabled, and the one selected. */
  const choices = (label) =>
    app.execute(
      'app',
      `const row = [...document.querySelectorAll('.preference-list li')]
         .find((li) => li.textContent.startsWith(arguments[0]));
       const select = row.querySelector('select');
       return {
         disabled: [...select.options].filter((o) => o.disabled).map((o) => o.textContent),
         selected: select.options[select.selectedIndex].textContent,
       };`,
      [label],
    );
  const choose = (label, text) => chooseIn(app, label, text);
  const finished = () => waitForEnd(app);
  const rows = () =>
    app.execute(
      'app',
      `return [...document.querySelectorAll('[data-file]')].map((row) => [
         row.dataset.file.split('/').slice(-2).join('/'),
         row.querySelector('[data-failed]')?.dataset.failed ?? 'ok',
       ])`,
    );

  test('every target from the other formats, two fonts of one name into one chosen folder', async () => {
    await shot('font-convert-empty');
    const runs = [
      ['OTF', [fonts.oneA, fonts.twoA, fonts.c, fonts.d], ['TTF', 'WOFF', 'WOFF2']],
      ['TTF', [fonts.b, fonts.c, fonts.d], ['WOFF', 'WOFF2', 'OTF']],
      ['WOFF', [fonts.oneA, fonts.b, fonts.d], ['TTF', 'WOFF2', 'OTF']],
      ['WOFF2', [fonts.oneA, fonts.b, fonts.c], ['TTF', 'WOFF', 'OTF']],
    ];
    for (const [target, inputs, disabled] of runs) {
      if (await app.execute('app', 'return !!document.querySelector("[data-reset]")')) {
        await page.click('[data-reset]');
      }
      await hand(inputs);
      // The listed formats are no targets; the first one left is chosen.
      assert.deepEqual(await choices('Convert fonts to:'), { disabled, selected: target });
      await choose('Output Folder', 'Desktop');
      if (target === 'OTF') await shot('font-convert-listed');
      await page.click('[data-process]');
      await finished();
      if (target === 'OTF') await shot('font-convert-done');
    }

    const ext = (target) => target.toLowerCase();
    const made = {
      otf: { 'a-converted.otf': ['OneA', 'TwoA'], 'a-converted(1).otf': ['OneA', 'TwoA'] },
      ttf: {},
      woff: {},
      woff2: {},
    };
    for (const [target, inputs] of runs) {
      for (const input of inputs) {
        const stem = input.split('/').pop().split('.')[0];
        if (stem !== 'a') made[ext(target)][`${stem}-converted.${ext(target)}`] = null;
      }
    }
    made.woff['a-converted.woff'] = ['OneA'];
    made.woff2['a-converted.woff2'] = ['OneA'];
    const names = { a: null, b: 'Bee', c: 'Sea', d: 'Dee' };
    const seenA = [];
    for (const [format, outputs] of Object.entries(made)) {
      for (const [name, aNames] of Object.entries(outputs)) {
        const path = join(desktop, name);
        assert.ok(existsSync(path), `${name} is on the Desktop`);
        assert.equal(signature(path), SIGNATURES[format], `${name} is a ${format} font`);
        const read = fontName(path);
        if (aNames === null) assert.equal(read, names[name[0]], name);
        else {
          assert.ok(aNames.includes(read), `${name} holds ${read}`);
          if (format === 'otf') seenA.push(read);
        }
      }
    }
    // The two a.ttf gave two outputs, one each.
    assert.deepEqual(seenA.sort(), ['OneA', 'TwoA']);
    assert.equal(readdirSync(desktop).length, 4 + 3 + 3 + 3);
    // The inputs stay.
    for (const path of Object.values(fonts)) assert.ok(existsSync(path), path);
  });

  test('a file that is no font fails alone and is kept', async () => {
    // Beside it a font of real size, which keeps the run going long enough to be seen.
    const big = join(profile.home, 'more fonts', 'big sans.ttf');
    copyFileSync('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', big);
    await page.click('[data-reset]');
    await hand([fonts.notes, fonts.b, big]);
    assert.deepEqual(await choices('Convert fonts to:'), {
      disabled: ['TTF', 'OTF'],
      selected: 'WOFF',
    });
    await page.click('[data-process]');
    await saveScreen(app, 'app', 'font-convert-running', { settle: false });
    await finished();
    const [notes, ...fontRows] = await rows();
    assert.deepEqual(notes, ['more fonts/notes.txt', 'This file is damaged or is not a font.']);
    // The tooltip holds FontForge's own telling line.
    assert.equal(
      await app.execute(
        'app',
        `return document.querySelector('[data-file$="notes.txt"] [data-failure]').title`,
      ),
      'fontforge: notes.txt is not in a known format (or uses features of that format fontforge does not support, or is so badly corrupted as to be unreadable)',
    );
    assert.deepEqual(fontRows, [
      ['more fonts/b.otf', 'ok'],
      ['more fonts/big sans.ttf', 'ok'],
    ]);
    for (const name of ['b-converted.woff', 'big sans-converted.woff']) {
      assert.equal(signature(join(profile.home, 'more fonts', name)), SIGNATURES.woff);
    }
    assert.equal(
      fontName(join(profile.home, 'more fonts', 'big sans-converted.woff')),
      'DejaVuSans',
    );
    assert.ok(existsSync(fonts.notes));
    assert.ok(!existsSync(join(profile.home, 'more fonts', 'notes-converted.woff')));
    // FontForge's reason is logged, the user's file name is not.
    const log = profile.readLog();
    assert.match(log, /Error converting <file>\.txt: <file>\.txt is not in a known format/);
    assert.ok(!log.includes('notes.txt'), 'the log names the file');
    await shot('font-convert-failed');
  });
});
