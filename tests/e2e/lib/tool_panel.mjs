// Driving a tool panel of the tool window as its tab and its user do: files handed over under
// the tool's own event, a choice made in one of its option rows, the end of a run.

import { waitFor } from './wait.mjs';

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

/** Picks the entry `text` of the drop-down list in the option row whose label is `label`. */
export const chooseInRow = (app, label, text) =>
  app.execute(
    'app',
    `const row = [...document.querySelectorAll('.preference-list li')]
       .find((li) => li.textContent.startsWith(arguments[0]));
     const select = row.querySelector('select');
     select.value = [...select.options].find((o) => o.textContent === arguments[1]).value;
     select.dispatchEvent(new Event('change', { bubbles: true }));`,
    [label, text],
  );

/** Waits until the run has ended: the panel offers "Reset". */
export const runEnded = (app) =>
  waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
    what: 'the end of the run',
    timeout: 60_000,
  });
