// Starting a program straight from the benchmark (no WebDriver in between) and timing the
// lines it prints, on the benchmark's own monotonic clock.

import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { createInterface } from 'node:readline';
import { killTree, processTree } from '../tests/e2e/lib/processes.mjs';

/**
 * Runs `command` and resolves once a line matching each of `marks` (name -> RegExp) appeared,
 * with the milliseconds from just before exec to each first match.
 */
export function launch(command, args, { env, marks, timeout = 60_000 }) {
  const pending = new Map(Object.entries(marks));
  const times = {};
  const output = [];
  const startedAt = performance.now();
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      fail(new Error(`no ${[...pending.keys()].join(', ')} within ${timeout} ms`));
    }, timeout);
    const fail = (error) => {
      clearTimeout(timer);
      stop(child).then(() => {
        error.message += `\n${output.slice(-20).join('\n')}`;
        reject(error);
      });
    };
    const onLine = (line) => {
      const now = performance.now();
      output.push(line);
      for (const [name, pattern] of pending) {
        if (!pattern.test(line)) continue;
        times[name] = now - startedAt;
        pending.delete(name);
      }
      if (pending.size === 0) {
        clearTimeout(timer);
        resolve({ child, times, output });
      }
    };
    createInterface({ input: child.stdout }).on('line', onLine);
    createInterface({ input: child.stderr }).on('line', (line) => output.push(line));
    child.on('error', fail);
    child.on('exit', (code, signal) => {
      if (pending.size > 0) fail(new Error(`${command} ended (${code ?? signal}) too early`));
    });
  });
}

/**
 * Ends the program and the processes it started (by id) and waits until they are gone. Its
 * output pipes are closed on our side too: a process it started detached (the file-manager
 * host) may hold their other ends for as long as it runs, and an open pipe would keep the
 * benchmark from ending.
 */
export async function stop(child) {
  if (child.exitCode === null && child.signalCode === null) {
    await killTree(processTree(child.pid));
  }
  child.stdout?.destroy();
  child.stderr?.destroy();
}

/**
 * Process ids of what still runs with the profile's home folder in its environment: what a
 * run of the program left behind outside its own process tree (the file-manager host it
 * starts detached).
 */
export function profileProcesses(profile) {
  const mark = `HOME=${profile.home}`;
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      const environment = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environment.includes(mark)) found.push(Number(entry));
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  return found;
}

/** Ends (by id) every process the run with `profile` left behind. */
export async function stopLeftovers(profile) {
  const pids = profileProcesses(profile);
  if (pids.length > 0) await killTree(pids);
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** The value below which `p` percent of the values lie (nearest rank). */
export function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  const rank = Math.max(1, Math.ceil((p / 100) * sorted.length));
  return sorted[rank - 1];
}

export const fixed = (value, digits = 1) => Number(value).toFixed(digits);

/**
 * For benchmarks that run tools beside a working window: a desktop's GPU composites the page's
 * layers, while under Xvfb WebKit's compositor runs in Mesa's llvmpipe and takes more than a core
 * from the tools measured whenever rows animate. Pages are then painted without it.
 */
export function withoutSoftwareCompositor() {
  process.env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
}
