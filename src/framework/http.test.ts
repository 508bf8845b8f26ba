import { describe, expect, it } from 'vitest';
import { fetch } from './http';
import { installFakeBridge } from './testing/fakeBridge';
import type { FakeBridge } from './testing/fakeBridge';

const URL_ALLOWED = 'https://collector.example/app/vantorelEvent';

const base64 = (bytes: number[]): string => btoa(String.fromCharCode(...bytes));

// A native side that answers one request with `status` and `body`.
function answer(fw: FakeBridge, status: number, body: number[], headers: [string, string][] = []) {
  fw.handle('plugin:http|fetch', () => 7);
  fw.handle('plugin:http|fetch_send', () => ({
    status,
    statusText: status === 200 ? 'OK' : '',
    url: URL_ALLOWED,
    headers,
    rid: 7,
  }));
  fw.handle('plugin:http|fetch_read_body', () => ({ base64: base64(body) }));
  fw.handle('plugin:http|fetch_cancel', () => null);
}

describe('fetch', () => {
  it('sends method, address, headers and a text body, and answers a Response', async () => {
    const fw = installFakeBridge();
    answer(fw, 200, [...new TextEncoder().encode('{"ok":true}')], [['X-Reply', 'yes']]);

    const response = await fetch(URL_ALLOWED, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: '{"event":"APP_START"}',
    });
    expect(fw.calls[0]).toEqual({
      cmd: 'plugin:http|fetch',
      args: {
        clientConfig: {
          method: 'POST',
          url: URL_ALLOWED,
          headers: [['content-type', 'application/json']],
          data: '{"event":"APP_START"}',
          connectTimeout: null,
          maxRedirections: null,
        },
      },
    });
    expect(response.status).toBe(200);
    expect(response.ok).toBe(true);
    expect(response.url).toBe(URL_ALLOWED);
    expect(response.headers.get('x-reply')).toBe('yes');
    await expect(response.json()).resolves.toEqual({ ok: true });
  });

  it.each([
    ['a text', 'hi', 'hi', 'text/plain;charset=UTF-8'],
    ['bytes', new Uint8Array([0, 1, 255]), { base64: 'AAH/' }, undefined],
    [
      'a slice of bytes',
      new Uint8Array([9, 0, 1, 255, 9]).subarray(1, 4),
      { base64: 'AAH/' },
      undefined,
    ],
    [
      'form fields',
      new URLSearchParams({ a: '1 2' }),
      'a=1+2',
      'application/x-www-form-urlencoded;charset=UTF-8',
    ],
  ])('encodes %s as the native side takes it', async (_what, body, data, type) => {
    const fw = installFakeBridge();
    answer(fw, 200, []);
    await fetch(URL_ALLOWED, { method: 'PUT', body });
    const config = fw.calls[0]?.args?.['clientConfig'] as Record<string, unknown>;
    expect(config['data']).toEqual(data);
    const contentType = (config['headers'] as [string, string][]).find(
      ([n]) => n === 'content-type',
    );
    expect(contentType?.[1]).toBe(type);
  });

  it('keeps the body as bytes, and gives statuses without a body none', async () => {
    const fw = installFakeBridge();
    answer(fw, 500, [0xff, 0x00]);
    const failed = await fetch(URL_ALLOWED);
    expect(failed.ok).toBe(false);
    expect([...new Uint8Array(await failed.arrayBuffer())]).toEqual([0xff, 0x00]);

    answer(fw, 204, []);
    const empty = await fetch(URL_ALLOWED);
    expect(empty.status).toBe(204);
    expect(empty.body).toBeNull();
  });

  it('rejects with the native text for an address outside the scope', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:http|fetch', () => {
      throw 'url not allowed on the configured scope: https://elsewhere.example/';
    });
    await expect(fetch('https://elsewhere.example/')).rejects.toBe(
      'url not allowed on the configured scope: https://elsewhere.example/',
    );
  });

  it('cancels the native request when the signal aborts', async () => {
    const fw = installFakeBridge();
    const controller = new AbortController();
    let rejectSend: (reason: string) => void = () => undefined;
    fw.handle('plugin:http|fetch', () => 7);
    fw.handle('plugin:http|fetch_send', () => new Promise((_, reject) => (rejectSend = reject)));
    fw.handle('plugin:http|fetch_cancel', () => {
      rejectSend('request canceled');
      return null;
    });

    const pending = fetch(URL_ALLOWED, { signal: controller.signal });
    await new Promise((resolve) => setTimeout(resolve, 0));
    controller.abort();
    await expect(pending).rejects.toBe('request canceled');
    expect(fw.calls.map((c) => c.cmd)).toEqual([
      'plugin:http|fetch',
      'plugin:http|fetch_send',
      'plugin:http|fetch_cancel',
    ]);
    expect(fw.calls[2]?.args).toEqual({ rid: 7 });
  });

  it('makes no request at all when the signal has aborted already', async () => {
    const fw = installFakeBridge();
    await expect(fetch(URL_ALLOWED, { signal: AbortSignal.abort() })).rejects.toBe(
      'request canceled',
    );
    expect(fw.calls).toEqual([]);
  });
});
