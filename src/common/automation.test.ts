import { afterEach, describe, expect, it, vi } from 'vitest';
import { AUTOMATION_GLOBAL, offerToAutomation } from './automation';

const offered = () => (globalThis as Record<string, unknown>)[AUTOMATION_GLOBAL];

afterEach(() => {
  delete (globalThis as Record<string, unknown>)[AUTOMATION_GLOBAL];
});

describe('offerToAutomation', () => {
  it('offers nothing to a view that no WebDriver controls', () => {
    vi.stubGlobal('navigator', { webdriver: false });
    offerToAutomation('tools', { run: () => 1 });
    expect(offered()).toBeUndefined();
  });

  it('offers the functions by group under automation, keeping earlier offers', () => {
    vi.stubGlobal('navigator', { webdriver: true });
    const run = () => 1;
    const stop = () => 2;
    offerToAutomation('tools', { run });
    offerToAutomation('tools', { stop });
    expect(offered()).toEqual({ tools: { run, stop } });
  });
});
