// The native commands behind the service keys and the device model.
import { commands } from '../framework';
import { registerSecret } from './secrets';

/** The service keys the native side keeps; no page holds them longer than it needs. */
export type ConstantName = 'OPEN_API_KEY' | 'SUPABASE_ANON_KEY';

/**
 * The installation's value of `name`, or null when it provides none. The value is registered
 * as secret so that no log line can carry it.
 */
export async function getConstantValue(name: ConstantName): Promise<string | null> {
  const value = await commands.getConstantValue(name);
  if (typeof value === 'string') registerSecret(value);
  return value;
}

/** The machine's model name, or null when it cannot be read. */
export const getDeviceModel = (): Promise<string | null> => commands.getDeviceModel();
