// A desktop of a test's own: a virtual X screen, a session bus, Debian's window manager xfwm4
// and, where the test asks, a real panel (xfce4-panel with its notification area, or trayer
// for XEmbed icons) at the screen's bottom edge. The panel's settings are seeded so it starts
// without its first-run dialog.

import { execFile, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { privateSession, stopChild } from './private_session.mjs';
import { rootProperty } from './screen.mjs';
import { waitFor } from './wait.mjs';

const run = promisify(execFile);

/** One xfce4-panel: 30 high along the bottom, a spacer, then the notification area. */
const PANEL_CHANNEL = `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value="false"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
`;

const XFCONFD = '/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd';

async function busNames(env) {
  const { stdout } = await run(
    'gdbus',
    [
      'call',
      '--session',
      '--dest',
      'org.freedesktop.DBus',
      '--object-path',
      '/org/freedesktop/DBus',
      '--method',
      'org.freedesktop.DBus.ListNames',
    ],
    { env },
  );
  return stdout;
}

/** A desktop program; the end of what it wrote to stderr is kept for a failure's message. */
function startChild(command, args, env) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
  child.on('error', () => undefined);
  child.errors = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (text) => {
    child.errors = (child.errors + text).slice(-2000);
  });
  return child;
}

/** How a desktop program is doing, for a wait that failed on it. */
function describeChild(child, what) {
  const state =
    child.exitCode !== null || child.signalCode !== null
      ? `${what} (ended: ${child.exitCode ?? child.signalCode})`
      : `${what} (running)`;
  return child.errors ? `${state}; it wrote: ${child.errors.trim()}` : state;
}

/**
 * A desktop with xfwm4; `panel` is 'xfce' (StatusNotifier items and XEmbed icons), 'trayer'
 * (XEmbed icons only) or none. `env` leads programs to it; `theme` sets the GTK theme of the
 * panel and of every program started with `env`.
 */
export async function startDesktop({ panel, theme } = {}) {
  const session = await privateSession();
  const home = mkdtempSync(join(process.env.E2E_TMP ?? tmpdir(), 'desktop-'));
  const channels = join(home, 'config', 'xfce4', 'xfconf', 'xfce-perchannel-xml');
  mkdirSync(channels, { recursive: true });
  writeFileSync(join(channels, 'xfce4-panel.xml'), PANEL_CHANNEL);
  const env = {
    ...process.env,
    ...session.env,
    ...(theme ? { GTK_THEME: theme } : {}),
  };
  const desktopEnv = {
    ...env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    NO_AT_BRIDGE: '1',
  };
  const children = [];
  const stop = async () => {
    for (const child of children.reverse()) await stopChild(child);
    await session.stop();
    if (!process.env.E2E_KEEP) rmSync(home, { recursive: true, force: true });
  };
  try {
    // The settings service of both, started here: started by the bus it would read the
    // settings of the user who runs the tests.
    const settings = startChild(XFCONFD, [], desktopEnv);
    children.push(settings);
    await waitFor(async () => (await busNames(env)).includes('org.xfce.Xfconf'), {
      what: () => describeChild(settings, 'the xfce settings service'),
    });
    const manager = startChild('xfwm4', ['--compositor=off'], desktopEnv);
    children.push(manager);
    // The window manager publishes the work area once it manages the screen.
    await waitFor(async () => (await rootProperty(env, '_NET_WORKAREA')) !== null, {
      what: () => describeChild(manager, 'xfwm4 to manage the screen'),
    });
    let shelf;
    if (panel === 'xfce') {
      shelf = startChild('xfce4-panel', [], desktopEnv);
    } else if (panel === 'trayer') {
      shelf = startChild(
        'trayer',
        [
          '--edge',
          'bottom',
          '--align',
          'right',
          '--widthtype',
          'percent',
          '--width',
          '100',
          '--height',
          '24',
          '--SetDockType',
          'true',
          '--SetPartialStrut',
          'true',
          '--transparent',
          'false',
        ],
        desktopEnv,
      );
    }
    if (shelf) {
      children.push(shelf);
      // A panel that reserves its strip shrinks the work area.
      await waitFor(
        async () => {
          const area = await rootProperty(env, '_NET_WORKAREA');
          return area && Number(area.split(',')[3]) < 800;
        },
        { what: () => describeChild(shelf, `the ${panel} panel to reserve its strip`) },
      );
    }
  } catch (error) {
    await stop();
    throw error;
  }
  return { env: { ...session.env, ...(theme ? { GTK_THEME: theme } : {}) }, fullEnv: env, stop };
}
