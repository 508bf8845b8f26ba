// A private copy of the program's folder, so a test can put its own stand-ins into the
// resources (the program finds them beside itself) without touching the build.

import { chmodSync, cpSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { programPath } from './program.mjs';

/**
 * Copies the program's folder below the profile and replaces the named programs of its bin/
 * with shell scripts. Gives the path of the copied program.
 */
export function installTree(profile, scripts = {}) {
  const source = dirname(programPath());
  const target = join(profile.root, 'install');
  mkdirSync(target, { recursive: true });
  cpSync(source, target, {
    recursive: true,
    // Only the program and its resources; the test programs of the build stay behind.
    filter: (path) => !/(_tests|fw_tests)$/.test(path),
  });
  for (const [name, body] of Object.entries(scripts)) {
    const path = join(target, 'bin', name);
    writeFileSync(path, `#!/bin/sh\n${body}\n`);
    chmodSync(path, 0o755);
  }
  return join(target, 'Vantorel');
}

/** Arguments a recording stand-in wrote, one per line, one call after the other. */
export function recordedCalls(file) {
  let text;
  try {
    text = readFileSync(file, 'utf8');
  } catch {
    return [];
  }
  const calls = [];
  let current = [];
  for (const line of text.split('\n')) {
    if (line === '--') {
      calls.push(current);
      current = [];
    } else if (line.length > 0) {
      current.push(line);
    }
  }
  return calls;
}

/** A stand-in body that records its arguments into `file` and exits with `status`. */
export function recorder(file, { status = 0, stderr = '' } = {}) {
  const say = stderr ? `printf '%s' '${stderr}' >&2\n` : '';
  return `for a in "$@"; do printf '%s\\n' "$a" >> '${file}'; done\nprintf -- '--\\n' >> '${file}'\n${say}exit ${status}`;
}
