// A file manager of the test's own: the fake that owns org.freedesktop.FileManager1 on the
// test's session bus and records what it is asked to show, and a folder opener that the
// desktop's default-application lookup finds for folders in the test's profile.

import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startFixture } from './private_session.mjs';
import { testFixture } from './program.mjs';

const FAKE = testFixture('fake_file_manager');

/** The lines of a record file; none while it does not exist. */
export function recorded(path) {
  try {
    return readFileSync(path, 'utf8').split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

/**
 * Starts the fake on the bus of `env` with `args` (`--record FILE` or `--fail MESSAGE`) and
 * waits until it owns its name.
 */
export async function startFakeFileManager(args, env) {
  const fake = startFixture(FAKE, args, env);
  await fake.waitForLine(/^ready$/, 'the fake file manager to own its name');
  return fake;
}

/**
 * Makes a program of the profile the default application for folders; each folder it is asked
 * to open is appended to `record` as its address.
 */
export function installFolderOpener(profile, record) {
  const opener = join(profile.root, 'open-folder.sh');
  writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`, { mode: 0o755 });
  const applications = join(profile.data, 'applications');
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, 'test-folder-opener.desktop'),
    `[Desktop Entry]\nType=Application\nName=Folder opener\nExec=${opener} %u\nMimeType=inode/directory;\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(profile.config, 'mimeapps.list'),
    '[Default Applications]\ninode/directory=test-folder-opener.desktop\n',
  );
}
