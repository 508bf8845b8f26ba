// The program's own process inside the tree WebKitWebDriver started, for tests that end it the
// way a user's session does (SIGTERM) rather than the way the driver does.

import { readlinkSync, realpathSync } from 'node:fs';
import { isAlive, processTree } from './processes.mjs';
import { programPath } from './program.mjs';
import { waitFor } from './wait.mjs';

/** Process id of the program below the driver of `running`. */
export function programPid(running) {
  const program = realpathSync(programPath());
  for (const pid of processTree(running.driver.child.pid)) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) === program) return pid;
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  throw new Error(`no process of ${program} below the driver`);
}

/** Sends SIGTERM to the program and waits until it has ended. */
export async function terminateProgram(running) {
  const pid = programPid(running);
  process.kill(pid, 'SIGTERM');
  await waitFor(() => !isAlive(pid), { what: `the program (pid ${pid}) to end after SIGTERM` });
}
