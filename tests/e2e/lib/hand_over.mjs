// The file manager's side of a request: the list file in the hand-over folder and the link.

import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { IDENTIFIER } from './program.mjs';

/** The folder the file-manager integration writes its list files to. */
export function handOverFolder(profile) {
  const folder = join(profile.cache, IDENTIFIER, 'hand-over');
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  chmodSync(join(profile.cache, IDENTIFIER), 0o700);
  chmodSync(folder, 0o700);
  return folder;
}

export function writeList(folder, name, paths) {
  const file = join(folder, name);
  writeFileSync(file, paths.map((path) => `${path}\n`).join(''), { mode: 0o600 });
  return file;
}

export const menuLink = (action, file) =>
  `vantorel://menu?action=${encodeURIComponent(action)}&file=${encodeURIComponent(file)}`;
