// Pictures of the windows as WebDriver's screenshot gives them, kept for a person to look at:
// written only when E2E_SCREENS names a folder.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

/**
 * Saves the page of window `label` as `<name>.png` in $E2E_SCREENS; does nothing without it.
 * `settle` false takes the frame painted last at once: for a state that lasts only a moment.
 */
export async function saveScreen(app, label, name, { settle = true } = {}) {
  const folder = process.env.E2E_SCREENS;
  if (!folder) return;
  // The picture is the last frame painted: let the page paint what it shows now.
  await app.executeAsync(
    label,
    settle
      ? 'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 200)));'
      : 'requestAnimationFrame(arguments[0]);',
  );
  const base64 = await app.session.request('GET', '/screenshot');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, `${name}.png`), Buffer.from(base64, 'base64'));
}
