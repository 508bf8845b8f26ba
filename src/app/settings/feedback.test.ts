import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HostedDatabaseFake } from '../../../tests/e2e/lib/hosted_database.mjs';
import { installFakeProgram } from '../../common/testServices';

const KEY = 'eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.c2lnbmF0dXJl';
let fake: HostedDatabaseFake;

beforeEach(async () => {
  vi.resetModules();
  vi.stubGlobal('WebSocket', class {});
  fake = await HostedDatabaseFake.start(KEY);
  vi.stubGlobal('__FW_PAGE_SETTINGS__', { SUPABASE_URL: fake.origin });
});
afterEach(() => fake.stop());

async function submit(stored: Record<string, unknown>, email: string, message: string) {
  const { fw } = installFakeProgram(stored);
  fw.handle('get_constant_value', () => KEY);
  fw.handle('plugin:app|version', () => '0.0.319');
  await (await import('../../common/store')).store.loadStore();
  const { submitFeedback } = await import('./feedback');
  return submitFeedback(email, message);
}

describe('submitFeedback', () => {
  it.each([
    [
      'with the stored name and an address',
      { name: 'Ada' },
      'ada@example.com',
      { name: 'Ada', email: 'ada@example.com', message: '  ', version: '0.0.319' },
    ],
    ['without a stored name', {}, '', { email: '', message: '  ', version: '0.0.319' }],
  ])('inserts one row %s', async (_name, stored, email, row) => {
    await submit(stored, email, '  ');
    expect(fake.feedback).toEqual([row]);
    const [request] = fake.requests;
    expect(request).toMatchObject({ method: 'POST', path: '/rest/v1/feedback', query: '' });
    expect(request?.headers['apikey']).toBe(KEY);
  });

  it("rejects with the service's message when the row is refused", async () => {
    fake.failNext(() => true, 400, 'new row violates row-level security policy');
    await expect(submit({}, '', 'hi')).rejects.toMatchObject({
      message: 'new row violates row-level security policy',
    });
    expect(fake.feedback).toEqual([]);
  });
});
