import { describe, expect, it } from 'vitest';
import { getFrameworkVersion, getName, getVersion } from './app';
import { disable, enable, isEnabled } from './autostart';
import { ask, confirm, message, open, save } from './dialog';
import { isPermissionGranted, requestPermission, sendNotification } from './notification';
import * as os from './os';
import { exit, relaunch } from './process';
import { installFakeBridge } from './testing/fakeBridge';

describe('command wrappers', () => {
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    ['getName', getName, 'plugin:app|name', {}],
    ['getVersion', getVersion, 'plugin:app|version', {}],
    ['getFrameworkVersion', getFrameworkVersion, 'plugin:app|framework_version', {}],
    ['exit', () => exit(3), 'plugin:process|exit', { code: 3 }],
    ['exit without a code', () => exit(), 'plugin:process|exit', { code: 0 }],
    ['relaunch', relaunch, 'plugin:process|restart', {}],
    ['os.arch', os.arch, 'plugin:os|arch', {}],
    ['os.exeExtension', os.exeExtension, 'plugin:os|exe_extension', {}],
    ['os.family', os.family, 'plugin:os|family', {}],
    ['os.locale', os.locale, 'plugin:os|locale', {}],
    ['os.type', os.type, 'plugin:os|os_type', {}],
    ['os.platform', os.platform, 'plugin:os|platform', {}],
    ['os.version', os.version, 'plugin:os|version', {}],
    ['enable', enable, 'plugin:autostart|enable', {}],
    ['disable', disable, 'plugin:autostart|disable', {}],
    ['isEnabled', isEnabled, 'plugin:autostart|is_enabled', {}],
    ['isPermissionGranted', isPermissionGranted, 'plugin:notification|is_permission_granted', {}],
    ['requestPermission', requestPermission, 'plugin:notification|request_permission', {}],
    [
      'sendNotification with a title',
      () => sendNotification('Done'),
      'plugin:notification|notify',
      { options: { title: 'Done' } },
    ],
    [
      'sendNotification with a body',
      () => sendNotification({ title: 'Example', body: '2 files converted' }),
      'plugin:notification|notify',
      { options: { title: 'Example', body: '2 files converted' } },
    ],
  ])('%s calls its command', async (_name, call, cmd, args) => {
    const fw = installFakeBridge('tray');
    fw.handle(cmd, () => 'answer');
    await call();
    expect(fw.calls).toEqual([{ cmd, args }]);
  });
});

describe('dialog', () => {
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    [
      'ask with a title',
      () => ask('Delete it?', 'Example'),
      'ask',
      { message: 'Delete it?', title: 'Example' },
    ],
    [
      'confirm with options',
      () => confirm('Replace?', { kind: 'warning', okLabel: 'Replace' }),
      'confirm',
      { message: 'Replace?', kind: 'warning', okLabel: 'Replace' },
    ],
    ['message alone', () => message('Saved'), 'message', { message: 'Saved' }],
  ])('%s', async (_name, call, cmd, args) => {
    const fw = installFakeBridge('settings');
    fw.handle(`plugin:dialog|${cmd}`, () => true);
    await call();
    expect(fw.calls).toEqual([{ cmd: `plugin:dialog|${cmd}`, args }]);
  });

  it('hands back what the chooser answered: a path, several, or null', async () => {
    const fw = installFakeBridge('app');
    const answers: unknown[] = ['/home/u/a.png', ['/home/u/a.png', '/home/u/b.png'], null];
    fw.handle('plugin:dialog|open', () => answers.shift());
    fw.handle('plugin:dialog|save', () => null);

    await expect(open({ filters: [{ name: 'Images', extensions: ['png'] }] })).resolves.toBe(
      '/home/u/a.png',
    );
    await expect(open({ multiple: true })).resolves.toEqual(['/home/u/a.png', '/home/u/b.png']);
    await expect(open({ directory: true })).resolves.toBeNull();
    await expect(save({ defaultPath: '/home/u/out.zip' })).resolves.toBeNull();
    expect(fw.calls.map((c) => c.args)).toEqual([
      { filters: [{ name: 'Images', extensions: ['png'] }] },
      { multiple: true },
      { directory: true },
      { defaultPath: '/home/u/out.zip' },
    ]);
  });
});
