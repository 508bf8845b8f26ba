// The event collector: one JSON record per usage signal, tied to the program's session.
import { getErrorMessage } from './errors';
import { error, info } from './log';
import { maskSecretsDeep } from './secrets';
import { serviceSetting } from './serviceSettings';
import { store } from './store';
import { telemetry } from './telemetry';

export const telegram = {
  /**
   * Posts `{event, payload, sessionID}`. Skipped silently without a session id (or without a
   * configured collector). Any answer counts as delivered and is logged; a request that fails
   * is logged and reported as an error event. Never fails the caller.
   */
  async sendEvent(event: string, payload: Record<string, unknown>): Promise<void> {
    const sessionID = await store.get('session_id');
    if (typeof sessionID !== 'string' || sessionID === '') return;
    const address = serviceSetting('TELEGRAM_EVENT_URL');
    if (address === undefined) return;
    try {
      const response = await fetch(address, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ event, payload: maskSecretsDeep(payload), sessionID }),
      });
      const text = await response.text();
      info(`Telegram response: ${response.status} ${text}`);
    } catch (failure) {
      error(`Telegram error: ${getErrorMessage(failure)}`);
      await telemetry.sendError('TelegramError', failure);
    }
  },
};
