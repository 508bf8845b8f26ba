// Test support for the page services: a fake bridge with a working store file behind it.
import { installFakeBridge, type FakeBridge } from '../framework/testing/fakeBridge';

export interface FakeProgram {
  readonly fw: FakeBridge;
  /** The shared store map, as the native side holds it. */
  readonly data: Map<string, unknown>;
  /** Native log records the page handed over, as [level, message]. */
  readonly logged: [number, string][];
}

/** A fake bridge that answers the store and log commands like the program does. */
export function installFakeProgram(
  initial: Record<string, unknown> = {},
  label = 'app',
): FakeProgram {
  const fw = installFakeBridge(label);
  const data = new Map(Object.entries(initial));
  const logged: [number, string][] = [];
  fw.handle('plugin:store|load', () => 1);
  fw.handle('plugin:store|get', ({ key }) => [
    data.get(String(key)) ?? null,
    data.has(String(key)),
  ]);
  fw.handle('plugin:store|set', ({ key, value }) => void data.set(String(key), value));
  fw.handle('plugin:store|reload', () => null);
  fw.handle('plugin:log|log', ({ level, message }) => {
    logged.push([Number(level), String(message)]);
    return null;
  });
  return { fw, data, logged };
}

/** Lets every queued promise callback run. */
export const settle = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));
