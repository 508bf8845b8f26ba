// The page's analytics client: usage signals and error events go to the analytics service
// under the user's name (hashed by the client) and the program's session.
import TelemetryDeck from '@telemetrydeck/sdk';
import { getErrorMessage, type ErrorId } from './errors';
import { randomId } from './ids';
import { maskSecrets, maskSecretsDeep } from './secrets';
import { serviceSetting } from './serviceSettings';
import { store, type StoreManager } from './store';

export const ERROR_EVENT = 'TelemetryDeck.Error.occurred';
export const ERROR_ID_FIELD = 'TelemetryDeck.Error.id';
export const ERROR_MESSAGE_FIELD = 'TelemetryDeck.Error.message';

export interface TelemetryIdentity {
  readonly clientUser: string;
  readonly sessionID: string;
}

/** The part of the analytics client this page uses. */
export interface AnalyticsClient {
  signal(type: string, payload?: Record<string, unknown>): Promise<Response>;
}

export type AnalyticsClientFactory = (identity: TelemetryIdentity) => AnalyticsClient | undefined;

/** The client of the configured service, or none when the installation names no app id. */
export const defaultClientFactory: AnalyticsClientFactory = (identity) => {
  const appID = serviceSetting('TELEMETRY_DECK_ID');
  if (appID === undefined) return undefined;
  const target = serviceSetting('TELEMETRY_TARGET');
  return new TelemetryDeck({
    appID,
    clientUser: identity.clientUser,
    sessionID: identity.sessionID,
    testMode: false,
    ...(target === undefined ? {} : { target }),
  });
};

export class Telemetry {
  private client: AnalyticsClient | undefined;

  constructor(private readonly factory: AnalyticsClientFactory = defaultClientFactory) {}

  /**
   * Sets the client up from the loaded store: the stored name ("Unknown" without one) and the
   * program's session id, or a new one that is stored for the page's later readers.
   */
  async setUpFromStore(source: StoreManager = store): Promise<void> {
    const name = await source.get('name');
    let sessionID = await source.get('session_id');
    if (typeof sessionID !== 'string' || sessionID === '') {
      sessionID = randomId();
      await source.set('session_id', sessionID);
    }
    this.setUp({ clientUser: clientUserOf(name), sessionID });
  }

  /** Sets the client up on a page that never loads the store: unknown user, unstored session. */
  setUpWithoutStore(): void {
    this.setUp({ clientUser: 'Unknown', sessionID: randomId() });
  }

  private setUp(identity: TelemetryIdentity): void {
    this.client = this.factory(identity);
  }

  /**
   * Sends one event; dropped while the client is not set up. The outcome goes to the console
   * only, never to the program's log, and never fails the caller.
   */
  async send(event: string, data: Record<string, unknown>): Promise<void> {
    const client = this.client;
    if (client === undefined) return;
    try {
      const response = await client.signal(event, maskSecretsDeep(data));
      console.info('Telemetry response', response.status, response.statusText);
    } catch (failure) {
      console.error('Error sending telemetry:', maskSecrets(getErrorMessage(failure)));
    }
  }

  /** Reports a failure the user does not see, in every build and without a connectivity probe. */
  async sendError(id: ErrorId, error: unknown): Promise<void> {
    await this.send(ERROR_EVENT, {
      [ERROR_ID_FIELD]: id,
      [ERROR_MESSAGE_FIELD]: getErrorMessage(error),
    });
  }
}

/** The client's user: the stored name when it is a non-empty text, else "Unknown". */
function clientUserOf(name: unknown): string {
  return typeof name === 'string' && name !== '' ? name : 'Unknown';
}

export const telemetry = new Telemetry();

// Set up as soon as the page has its store; pages without a store call setUpWithoutStore.
void store
  .whenLoaded()
  .then(() => telemetry.setUpFromStore())
  .catch((failure: unknown) => {
    console.error('Error setting up telemetry:', getErrorMessage(failure));
  });
