// Launches of the program beside the one under WebDriver: a first launch given arguments (as
// the desktop passes a link) and later launches that hand over to the running instance.

import { spawn } from 'node:child_process';
import { Driver } from './webdriver.mjs';
import { programPath, Running } from './program.mjs';

/** Like Running.start, with command-line arguments for the program. */
export async function startWithArguments(profile, args, { env = {} } = {}) {
  const driver = await Driver.start({ env: profile.env(env), logFile: profile.driverLog });
  let session;
  try {
    session = await driver.newSession(programPath(), args);
  } catch (error) {
    await driver.stop();
    throw error;
  }
  const running = new Running(profile, driver, session);
  // The splash may be closed by the time we look: at a start with a stored name, at once.
  await running.waitUntilReady('tray');
  return running;
}

/**
 * Runs the program once more, outside WebDriver, and waits for it to end. Gives its exit code,
 * its output and how long it ran; a launch that does not end in time is killed and fails.
 */
export function launchAgain(
  profile,
  args,
  { env = {}, timeout = 30_000, program = programPath() } = {},
) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const child = spawn(program, args, {
      env: profile.env(env),
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.stderr.on('data', (chunk) => (output += chunk));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`the launch did not end within ${timeout} ms; output:\n${output}`));
    }, timeout);
    child.once('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, output, ms: Date.now() - started });
    });
  });
}
