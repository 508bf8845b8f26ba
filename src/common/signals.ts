// Usage signals: program start and quit, the onboarding steps and every finished tool run.
import { app, os } from '../framework';
import { isRelease } from './buildMode';
import { getDeviceModel } from './constants';
import { getErrorMessage } from './errors';
import { error, info } from './log';
import { isOnline } from './network';
import { store } from './store';
import { telegram } from './telegram';
import { telemetry } from './telemetry';

export type SignalName =
  | 'APP_START'
  | 'APP_QUIT'
  | 'ONBOARDING_START'
  | 'ONBOARDING_SETNAME'
  | 'ONBOARDING_END'
  | 'VANTOREL';

/** A tool or text-action id in the form the signals report it: "make-it-punchier" -> "MAKE_IT_PUNCHIER". */
export function toActionType(id: string): string {
  return id.replaceAll('-', '_').toUpperCase();
}

/**
 * The record that is sent: the payload's fields in their order, then the program version, the
 * system version, the machine model and the user's name. A payload field with one of those
 * names keeps its place but takes the added value.
 */
export function signalBody(
  payload: Record<string, unknown>,
  added: {
    appVersion: string;
    majorMinorSystemVersion: string;
    modelName: string | null;
    userName: string;
  },
): Record<string, unknown> {
  return { ...payload, ...added };
}

/**
 * Sends `signal` to the event collector and the analytics service (release builds only) after
 * logging it. Skipped while offline. Never fails: a tool must not fail because its signal could
 * not be sent.
 */
export async function sendSignal(
  signal: SignalName,
  payload: Record<string, unknown> = {},
): Promise<void> {
  try {
    if (!(await isOnline())) {
      info('No network connection. Skipping signal send.');
      return;
    }
    const name = await store.get('name');
    const [modelName, appVersion] = await Promise.all([getDeviceModel(), app.getVersion()]);
    const majorMinorSystemVersion = await os.version();
    const body = signalBody(payload, {
      appVersion,
      majorMinorSystemVersion,
      modelName,
      userName: typeof name === 'string' ? name : 'Unknown',
    });
    info(`Sending signal: ${signal} ${JSON.stringify(body)}`);
    if (!isRelease()) return;
    await Promise.allSettled([telegram.sendEvent(signal, body), telemetry.send(signal, body)]);
  } catch (failure) {
    error(`Error sending signal ${signal}: ${getErrorMessage(failure)}`);
  }
}
