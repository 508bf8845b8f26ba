import { describe, expect, it } from 'vitest';
import { DEEP_LINK_EVENT, getCurrent, onOpenUrl } from './deepLink';
import { installFakeBridge } from './testing/fakeBridge';

describe('deep links', () => {
  it('asks for the current links and passes null through', async () => {
    const fw = installFakeBridge('tray');
    let current: string[] | null = null;
    fw.handle('plugin:deep-link|get_current', () => current);
    await expect(getCurrent()).resolves.toBeNull();
    current = ['myapp://menu?action=image-resize&file=%2Ftmp%2Fa'];
    await expect(getCurrent()).resolves.toEqual(current);
  });

  it('hands every delivery to the handler until it stops listening', async () => {
    const fw = installFakeBridge('tray');
    const heard: string[][] = [];
    const stop = await onOpenUrl((urls) => heard.push(urls));
    fw.deliver(DEEP_LINK_EVENT, ['myapp://a', 'myapp://b']);
    fw.deliver('deep-link://other', ['myapp://x']);
    stop();
    fw.deliver(DEEP_LINK_EVENT, ['myapp://c']);
    expect(heard).toEqual([['myapp://a', 'myapp://b']]);
    expect(fw.listenerCount(DEEP_LINK_EVENT)).toBe(0);
  });
});
