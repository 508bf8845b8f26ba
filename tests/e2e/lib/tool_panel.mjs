// Driving a tool of the tool window the way a user does: its tab and menu entry, its buttons,
// its rows and what its panel says, read from the page.

import { sleep, waitFor } from './wait.mjs';

/** Shows `tool` of `tab` (its menu entry: `entry`) and waits for its panel. */
export async function showTool(app, tab, tool, entry = tool) {
  await app.execute('app', `document.querySelector('[data-tab-cell="${tab}"]').click()`);
  await waitFor(
    () => app.execute('app', `return !!document.querySelector('nav [data-value="${entry}"]')`),
    { what: `the menu of the ${tab} tab` },
  );
  await app.execute('app', `document.querySelector('nav [data-value="${entry}"]').click()`);
  await waitFor(
    () => app.execute('app', `return !!document.querySelector('[data-tool="${tool}"]')`),
    { what: tool },
  );
  await sleep(300);
}

/** Hands `paths` to the tool shown, as its tab does with routed files, and waits for the rows. */
export async function handFiles(app, tool, paths) {
  await app.execute('tray', `window.__FW__.emit(arguments[0], { files: arguments[1] })`, [
    tool,
    paths,
  ]);
  await waitFor(
    () =>
      app.execute(
        'app',
        'return document.querySelectorAll("[data-file]").length === arguments[0]',
        [paths.length],
      ),
    { what: `${paths.length} listed files` },
  );
}

/** Clicks the first element `selector` matches (inside the row of `file`, when given). */
export function click(app, selector, file) {
  return app.execute(
    'app',
    `const [selector, file] = arguments;
     const scope = file ? document.querySelector('[data-file="' + CSS.escape(file) + '"]') : document;
     const element = scope.querySelector(selector);
     if (!element) throw new Error('nothing matches ' + selector);
     element.click();`,
    [selector, file ?? null],
  );
}

/** The text of the first element `selector` matches, or null. */
export const textOf = (app, selector) =>
  app.execute(
    'app',
    'const element = document.querySelector(arguments[0]); return element ? element.textContent : null;',
    [selector],
  );

export const exists = (app, selector) =>
  app.execute('app', 'return !!document.querySelector(arguments[0])', [selector]);

/** The listed rows: path, whether the tool takes the file, and how its job ended. */
export const rows = (app) =>
  app.execute(
    'app',
    `return [...document.querySelectorAll('[data-file]')].map((row) => ({
       path: row.dataset.file,
       unsupported: row.textContent.includes('/ Unsupported'),
       canceled: !!row.querySelector('[data-canceled]'),
       progress: row.querySelector('[data-row-progress]')?.textContent ?? null,
     }))`,
  );

/** Picks the option labelled `label` in the select of the preference row labelled `row`. */
export function choose(app, row, label) {
  return app.execute(
    'app',
    `const [row, label] = arguments;
     const item = [...document.querySelectorAll('.preference-list li')]
       .find((li) => li.firstElementChild?.textContent === row);
     const select = item?.querySelector('select');
     const option = select && [...select.options].find((o) => o.textContent === label);
     if (!option) throw new Error('no ' + label + ' in ' + row);
     select.value = option.value;
     select.dispatchEvent(new Event('change', { bubbles: true }));`,
    [row, label],
  );
}

/** Types `text` into the input `selector` as React hears it. */
export function typeInto(app, selector, text) {
  return app.execute(
    'app',
    `const [selector, text] = arguments;
     const input = document.querySelector(selector);
     const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
     set.call(input, text);
     input.dispatchEvent(new Event('input', { bubbles: true }));`,
    [selector, text],
  );
}

/** Waits for the end of a run: the "Reset" of its result area. */
export const waitForEnd = (app, what = 'the end of the run') =>
  waitFor(() => exists(app, '[data-reset]'), { timeout: 240_000, what });
