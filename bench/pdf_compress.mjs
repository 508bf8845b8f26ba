// 50 generated PDFs compressed through the Compress PDF tool of the tool window (the panel's
// "Compress" pressed, until its "Reset" shows), beside the same Ghostscript commands run by hand
// with xargs and the same cap on parallel runs as the program's tool queue (one run per core);
// two rounds of each, taking turns, the best of each compared.
// Usage: node bench/pdf_compress.mjs PROGRAM [PDFS]   (needs an X server and a session bus)

import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { availableParallelism } from 'node:os';
import { startEngine } from '../tests/e2e/lib/engine_page.mjs';
import { photoPdf } from '../tests/e2e/lib/pdf_fixtures.mjs';
import { magick } from '../tests/e2e/lib/media_fixtures.mjs';
import { pageOf } from '../tests/e2e/lib/page_input.mjs';
import { waitFor } from '../tests/e2e/lib/wait.mjs';
import { fixed, stopLeftovers, withoutSoftwareCompositor } from './launch.mjs';

const [program, countText = '50'] = process.argv.slice(2);
const count = Number(countText);
// The program's tool queue gives Ghostscript one of about one slot per processor.
const cap = availableParallelism();
process.env.VANTOREL_PROGRAM = program;
withoutSoftwareCompositor();

// The arguments the engine gives Ghostscript, with the -dSAFER its rule puts first.
const GS_ARGS = [
  '-dSAFER',
  '-sDEVICE=pdfwrite',
  '-dCompatibilityLevel=1.4',
  '-dPDFSETTINGS=/ebook',
  '-dNOPAUSE',
  '-dBATCH',
  '-dColorImageResolution=150',
];

const { profile, app } = await startEngine('bench-pdf');
try {
  const inputs = join(profile.home, 'PDFs');
  mkdirSync(inputs, { recursive: true });
  // Four photos of different detail, each on 1 to 4 pages of its own documents.
  const photos = ['plasma:red-blue', 'plasma:green-yellow', 'gradient:', 'plasma:fractal'].map(
    (source, i) => {
      const path = join(profile.root, `photo${i}.jpg`);
      magick('-size', '1600x1600', source, '-quality', '92', path);
      return path;
    },
  );
  for (let n = 0; n < count; n++) {
    const photo = photos[n % photos.length];
    await photoPdf(join(inputs, `doc${String(n).padStart(3, '0')}.pdf`), 1 + (n % 4), photo);
  }
  const files = readdirSync(inputs)
    .filter((name) => name.endsWith('.pdf'))
    .sort();
  const inputBytes = files.reduce((sum, name) => sum + statSync(join(inputs, name)).size, 0);

  // Ghostscript by hand into a folder of its own.
  let round = 0;
  const byHand = () => {
    round += 1;
    const folder = join(profile.root, `by-hand-${round}`);
    mkdirSync(folder);
    const started = process.hrtime.bigint();
    execFileSync(
      'bash',
      [
        '-c',
        `printf '%s\\0' *.pdf | xargs -0 -P${cap} -I{} /usr/bin/gs ${GS_ARGS.join(' ')} -sOutputFile=${folder}/{} {} >/dev/null`,
      ],
      { cwd: inputs, stdio: 'ignore' },
    );
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    const bytes = readdirSync(folder).reduce(
      (sum, name) => sum + statSync(join(folder, name)).size,
      0,
    );
    return { seconds, bytes };
  };

  // Through the panel: the files listed as the file manager hands them over, "Compress" pressed,
  // and the time until "Reset" shows measured inside the page; "Reset" empties it again.
  const page = pageOf(app, 'app');
  await page.click('[data-tab-cell="pdf"]');
  await waitFor(
    () => app.execute('app', `return !!document.querySelector('nav [data-value="pdf-compress"]')`),
    { what: 'the PDF menu' },
  );
  await page.click('nav [data-value="pdf-compress"]');
  await waitFor(
    () => app.execute('app', `return !!document.querySelector('[data-panel="pdf-compress"]')`),
    { what: 'the Compress PDF panel' },
  );
  const inPanel = async () => {
    await app.execute('tray', `window.__FW__.emit('pdf-compress', { files: arguments[0] })`, [
      files.map((name) => join(inputs, name)),
    ]);
    await waitFor(
      async () =>
        (await app.execute('app', 'return document.querySelectorAll("[data-file]").length')) ===
        files.length,
      { what: 'every PDF listed' },
    );
    await app.execute(
      'app',
      `window.__run = undefined;
       const started = performance.now();
       const done = new MutationObserver(() => {
         if (document.querySelector('[data-reset]') === null) return;
         done.disconnect();
         window.__run = { ms: performance.now() - started };
       });
       done.observe(document.body, { childList: true, subtree: true });
       document.querySelector('[data-process]').click();
       return true;`,
    );
    const run = await waitFor(() => app.execute('app', 'return window.__run ?? null'), {
      timeout: 1_500_000,
      interval: 250,
      what: 'the compression to end',
    });
    await page.click('[data-reset]');
    return run.ms / 1000;
  };

  // Two rounds each, taking turns, and the best of each: a busy machine slows one round, not
  // one side.
  const hand = [];
  const tool = [];
  for (let i = 0; i < 2; i++) {
    hand.push(byHand());
    tool.push(await inPanel());
  }
  const handSeconds = Math.min(...hand.map((one) => one.seconds));
  const handBytes = hand[0].bytes;
  const run = { ms: Math.min(...tool) * 1000 };
  const toolSeconds = run.ms / 1000;
  // The first round's outputs (the second one's carry "(1)").
  const made = readdirSync(inputs).filter((name) => name.endsWith('-compressed.pdf'));
  const madeBytes = made.reduce((sum, name) => sum + statSync(join(inputs, name)).size, 0);
  const ratio = toolSeconds / handSeconds;
  console.log(
    `${files.length} PDFs (${fixed(inputBytes / 1048576)} MB) compressed with Ghostscript, at most ${cap} at once:`,
  );
  console.log(
    `  gs by hand, xargs -P${cap}:          ${fixed(handSeconds, 2)} s (best of ${hand.map((one) => fixed(one.seconds, 2)).join(', ')}; ${fixed(handBytes / 1048576, 2)} MB written)`,
  );
  console.log(
    `  Compress PDF in the tool window: ${fixed(toolSeconds, 2)} s (best of ${tool.map((one) => fixed(one, 2)).join(', ')}; ${made.length} outputs, ${fixed(madeBytes / 1048576, 2)} MB)`,
  );
  console.log(`  tool window / by hand: ${fixed(ratio, 2)} (goal <= 1.10)`);
  console.log(
    `RESULT pdf_compress_files=${files.length} tool_s=${fixed(toolSeconds, 2)} by_hand_s=${fixed(handSeconds, 2)} ratio=${fixed(ratio, 2)} outputs=${made.length}`,
  );
} finally {
  await app.stop();
  await stopLeftovers(profile);
  profile.remove();
}
