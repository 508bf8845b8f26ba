// A small W3C WebDriver client over fetch, talking to WebKitWebDriver (package webkit2gtk-driver).
// WebKitWebDriver starts the program itself, with WEBKIT_INSPECTOR_SERVER in its environment,
// and passes its own environment on: the profile of a run is set on the driver process.

import { spawn } from 'node:child_process';
import { openSync, closeSync } from 'node:fs';
import net from 'node:net';
import { killTree, processTree } from './processes.mjs';
import { waitFor } from './wait.mjs';

export const DRIVER_BINARY = process.env.WEBKIT_WEBDRIVER ?? '/usr/bin/WebKitWebDriver';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export class WebDriverError extends Error {
  constructor(method, path, status, value) {
    super(`${method} ${path} -> ${status} ${value?.error ?? ''}: ${value?.message ?? ''}`);
    this.status = status;
    this.error = value?.error;
  }
}

/** One WebKitWebDriver process listening on a loopback port of its own. */
export class Driver {
  static async start({ env, logFile }) {
    // Another process may take the port between our probe and the driver's bind: try again.
    let lastError;
    for (let attempt = 0; attempt < 5; attempt++) {
      const port = await freePort();
      const log = openSync(logFile, 'a');
      const child = spawn(DRIVER_BINARY, [`--port=${port}`, '--host=127.0.0.1'], {
        env,
        stdio: ['ignore', log, log],
      });
      closeSync(log);
      const driver = new Driver(child, port);
      try {
        await waitFor(
          async () => {
            if (driver.exited) throw new Error(`driver exited with ${child.exitCode}`);
            const response = await fetch(`${driver.base}/status`);
            return response.ok;
          },
          { timeout: 20_000, what: 'WebKitWebDriver to listen' },
        );
        return driver;
      } catch (error) {
        lastError = error;
        await driver.stop();
      }
    }
    throw lastError;
  }

  constructor(child, port) {
    this.child = child;
    this.port = port;
    this.base = `http://127.0.0.1:${port}`;
    this.exited = false;
    child.on('exit', () => {
      this.exited = true;
    });
  }

  /** Ends the driver and whatever it started and left behind (the program, its web processes). */
  async stop() {
    if (this.exited) return;
    const tree = processTree(this.child.pid);
    await killTree(tree);
  }

  async request(method, path, body, { timeout = 120_000 } = {}) {
    // A program that died leaves the driver waiting for it; never wait for ever.
    const response = await fetch(this.base + path, {
      method,
      signal: AbortSignal.timeout(timeout),
      headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    let json;
    try {
      json = JSON.parse(text);
    } catch {
      throw new WebDriverError(method, path, response.status, { message: text });
    }
    if (!response.ok) throw new WebDriverError(method, path, response.status, json.value);
    return json.value;
  }

  async newSession(binary, args = [], { timeout = 60_000 } = {}) {
    const value = await this.request(
      'POST',
      '/session',
      { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } } },
      { timeout },
    );
    return new Session(this, value.sessionId, value.capabilities);
  }
}

export class Session {
  constructor(driver, id, capabilities) {
    this.driver = driver;
    this.id = id;
    this.capabilities = capabilities;
    this.current = undefined;
  }

  request(method, path = '', body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  handles() {
    return this.request('GET', '/window/handles');
  }

  async switchTo(handle) {
    if (this.current === handle) return;
    await this.request('POST', '/window', { handle });
    this.current = handle;
  }

  url() {
    return this.request('GET', '/url');
  }

  async navigate(url) {
    await this.request('POST', '/url', { url });
  }

  /** Runs `script` (a function body; `arguments` holds `args`) in the current window. */
  execute(script, args = []) {
    return this.request('POST', '/execute/sync', { script, args });
  }

  /** Like execute; the script calls `arguments[arguments.length - 1]` with its result. */
  executeAsync(script, args = []) {
    return this.request('POST', '/execute/async', { script, args });
  }

  async close() {
    await this.request('DELETE');
  }
}
