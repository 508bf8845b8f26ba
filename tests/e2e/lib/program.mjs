// Starting the real program under WebDriver with a profile of its own (home, XDG folders and
// temporary folder), so no two runs share settings, logs or web data.

import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { Driver, WebDriverError } from './webdriver.mjs';
import { waitFor } from './wait.mjs';

export const IDENTIFIER = 'com.app.vantorel';
export const PAGE_ORIGIN = 'vtl://localhost';

export function programPath() {
  const path = process.env.VANTOREL_PROGRAM;
  if (!path) throw new Error('VANTOREL_PROGRAM is not set; start the tests with tests/e2e/run.sh');
  return resolve(path);
}

/** A helper program built with the tests, beside the program's own folder. */
export const testFixture = (name) => join(dirname(dirname(programPath())), 'test-fixtures', name);

export class Profile {
  /**
   * Every program of a run shares one X server, where only one can hold a key combination; so
   * a profile starts with the global shortcut switched off unless the test asks for it.
   */
  constructor(name, { shortcut = false } = {}) {
    const parent = process.env.E2E_TMP ?? tmpdir();
    this.root = mkdtempSync(join(parent, `${name}-`));
    this.home = join(this.root, 'home');
    this.data = join(this.root, 'data');
    this.config = join(this.root, 'config');
    this.cache = join(this.root, 'cache');
    this.tmp = join(this.root, 'tmp');
    for (const dir of [this.home, this.data, this.config, this.cache, this.tmp]) {
      mkdirSync(dir, { recursive: true, mode: 0o700 });
    }
    this.logDir = join(this.data, IDENTIFIER, 'logs');
    this.logFile = join(this.logDir, 'Vantorel.log');
    this.driverLog = join(this.root, 'driver.log');
    if (!shortcut) this.writeData({ settings: { enableHotkey: false } });
  }

  /** The shared store file data.bin, as the program would find it at start. */
  writeData(values) {
    const dir = join(this.data, IDENTIFIER);
    mkdirSync(dir, { recursive: true, mode: 0o700 });
    writeFileSync(join(dir, 'data.bin'), JSON.stringify(values, null, 2), { mode: 0o600 });
  }

  env(extra = {}) {
    const env = { ...process.env };
    delete env.WEBKIT_INSPECTOR_SERVER;
    return {
      ...env,
      HOME: this.home,
      XDG_DATA_HOME: this.data,
      XDG_CONFIG_HOME: this.config,
      XDG_CACHE_HOME: this.cache,
      TMPDIR: this.tmp,
      NO_AT_BRIDGE: '1',
      ...extra,
    };
  }

  /** The user's installation settings file, merged over the one beside the program. */
  writeInstallation(settings) {
    const dir = join(this.config, IDENTIFIER);
    mkdirSync(dir, { recursive: true, mode: 0o700 });
    writeFileSync(join(dir, 'installation.json'), JSON.stringify(settings, null, 2), {
      mode: 0o600,
    });
  }

  readLog() {
    return readFileSync(this.logFile, 'utf8');
  }

  /** What the program (and the driver) wrote to standard output and standard error. */
  readOutput() {
    return readFileSync(this.driverLog, 'utf8');
  }

  /** run.sh keeps every profile of a failed run and removes them all otherwise. */
  remove() {
    if (!process.env.E2E_TMP && !process.env.E2E_KEEP) {
      rmSync(this.root, { recursive: true, force: true });
    }
  }
}

/** The program started by WebKitWebDriver, with its configured windows loaded. */
export class Running {
  static async start(profile, { env = {}, program = programPath() } = {}) {
    const driver = await Driver.start({ env: profile.env(env), logFile: profile.driverLog });
    let session;
    try {
      session = await driver.newSession(program);
    } catch (error) {
      await driver.stop();
      const output = lines(profile.readOutput()).filter((line) => !line.startsWith('dbus-daemon['));
      throw new Error(
        `the program did not start under WebDriver (${error.message}); its output ended with:\n` +
          output.slice(-15).join('\n'),
      );
    }
    const running = new Running(profile, driver, session);
    // The splash may be closed by the time we look: at a start with a stored name, at once.
    await running.waitUntilReady('tray');
    return running;
  }

  constructor(profile, driver, session) {
    this.profile = profile;
    this.driver = driver;
    this.session = session;
    this.labels = new Map(); // handle -> window label
  }

  /** Window label of every handle the session sees (a handle of a closed window is skipped). */
  async windows() {
    const found = new Map();
    const handles = await this.session.handles();
    // A closed window's handle is gone for good; a window opened again under its label gets a
    // new one, so a remembered handle must not outlive its window.
    for (const handle of [...this.labels.keys()]) {
      if (!handles.includes(handle)) this.labels.delete(handle);
    }
    for (const handle of handles) {
      try {
        await this.session.switchTo(handle);
        const label = await this.session.execute(
          'return window.__FW__ ? window.__FW__.label : null',
        );
        if (label) this.labels.set(handle, label);
        found.set(handle, this.labels.get(handle) ?? null);
      } catch (error) {
        if (!(error instanceof WebDriverError)) throw error;
        this.session.current = undefined;
      }
    }
    return found;
  }

  async handleOf(label) {
    return waitFor(
      async () => {
        for (const [handle, known] of this.labels) if (known === label) return handle;
        for (const [handle, found] of await this.windows()) if (found === label) return handle;
        return undefined;
      },
      { what: `a window handle labelled ${label}` },
    );
  }

  /** Makes the window labelled `label` the session's current one. */
  async switchToLabel(label) {
    for (let attempt = 0; ; attempt += 1) {
      const handle = await this.handleOf(label);
      try {
        await this.session.switchTo(handle);
        return;
      } catch (error) {
        // A remembered handle of a window that has closed since: look the label up afresh.
        if (attempt > 0 || !(error instanceof WebDriverError) || error.status !== 404) throw error;
        this.labels.delete(handle);
        this.session.current = undefined;
      }
    }
  }

  async execute(label, script, args = []) {
    await this.switchToLabel(label);
    return this.session.execute(script, args);
  }

  async executeAsync(label, script, args = []) {
    await this.switchToLabel(label);
    return this.session.executeAsync(script, args);
  }

  /**
   * The tray controller closes the splash window at every start. A test that needs a second
   * configured window with the splash's rights opens one again under that label, hidden.
   */
  async openSplash() {
    if ([...(await this.windows()).values()].includes('splash')) return;
    const made = await this.invoke('tray', 'plugin:webview|create_webview_window', {
      options: {
        label: 'splash',
        url: 'splash.html',
        visible: false,
        width: 250,
        height: 250,
        resizable: false,
      },
    });
    if (!('ok' in made)) throw new Error(`the splash window could not be opened: ${made.err}`);
    await this.waitUntilReady('splash');
  }

  async waitUntilReady(label) {
    await waitFor(() => this.execute(label, 'return document.body?.dataset.ready === "1"'), {
      what: `the page of window ${label} to report ready`,
    });
  }

  /**
   * Calls a command through the page bridge of window `label`. Leaving `args` out sends no
   * arguments at all. Gives { ok: value } or { err: rejection, type: typeof rejection }.
   */
  invoke(label, command, ...args) {
    return this.executeAsync(
      label,
      `const [command, hasArgs, args, done] = arguments;
       const call = hasArgs ? window.__FW__.invoke(command, args) : window.__FW__.invoke(command);
       call.then((ok) => done({ ok }), (err) => done({ err, type: typeof err }));`,
      [command, args.length > 0, args[0] ?? null],
    );
  }

  /** The window WebDriver opened for the session (about:blank until a test navigates it). */
  async driverWindow() {
    const windows = await this.windows();
    for (const label of windows.values()) if (label?.startsWith('automation-')) return label;
    throw new Error(`no driver-created window among ${JSON.stringify([...windows.values()])}`);
  }

  async stop() {
    try {
      await this.session.close();
    } catch {
      // the program may already be gone; the driver is stopped below either way
    }
    await this.driver.stop();
  }
}

export function lines(text) {
  return text.split('\n').filter((line) => line.length > 0);
}
