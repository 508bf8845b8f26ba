// The tray page's background controller: decides at start whether the user meets onboarding or
// the tool window, greets, announces an update, and serves the native reopen and settings
// requests for as long as the program runs.
import { getWindow, listen, notification, updater } from '../framework';
import { openVantorel } from './lib/openVantorel';
import { getErrorMessage, type ErrorId } from '../common/errors';
import { error, info } from '../common/log';
import { isOnline } from '../common/network';
import { sendSignal } from '../common/signals';
import { store } from '../common/store';
import { telemetry } from '../common/telemetry';
import { showNotification } from '../common/windows';
import { closeSplash } from './lib/closeSplash';
import { openGeneralSettings } from './lib/generalSettings';
import { openOnboardingWindow } from './lib/onboardingWindow';

/** Sent by the native side on a reopen without visible windows, or when onboarding closes. */
export const OPEN_EVENT = 'vantorel:open';
/** Sent by the native side for the application menu's Settings item. */
export const SETTINGS_EVENT = 'settings:open';

const ONBOARDING_WINDOW = 'onboarding';
const NOTICE_TITLE = 'Vantorel';

/** Logs a failed step and reports it; the start goes on. */
function stepFailed(line: string, id: ErrorId, failure: unknown): void {
  error(line);
  void telemetry.sendError(id, failure);
}

export class App {
  private static instance: App | undefined;
  /** The stored name; undefined while none (or the empty text) is stored. */
  private name: string | undefined;

  private constructor() {}

  static getInstance(): App {
    App.instance ??= new App();
    return App.instance;
  }

  /** Runs the start steps in order, each awaited. Never fails. */
  async init(): Promise<void> {
    info('Initializing app');
    try {
      await this.readUserData();
    } catch (failure) {
      error(`Error during initialization: ${String(failure)}`);
      return;
    }
    await this.initialSetup();
    await this.listenForRequests();
    try {
      await this.onReady();
    } catch (failure) {
      stepFailed(`Error in onReady: ${String(failure)}`, 'OnReadyError', failure);
    }
    await this.checkUpdates();
  }

  private async readUserData(): Promise<void> {
    try {
      store.reload();
      const name = await store.get('name');
      this.name = typeof name === 'string' && name !== '' ? name : undefined;
    } catch (failure) {
      stepFailed(
        `Error initializing user data: ${String(failure)}`,
        'InitializationError',
        failure,
      );
      throw new Error(`Failed to initialize user data: ${getErrorMessage(failure)}`);
    }
  }

  private async initialSetup(): Promise<void> {
    try {
      if (this.name === undefined) await this.startOnboarding();
      else await sendSignal('APP_START');
    } catch (failure) {
      stepFailed(`Error during initial setup: ${String(failure)}`, 'InitializationError', failure);
    }
  }

  private async listenForRequests(): Promise<void> {
    try {
      await Promise.all([
        listen(OPEN_EVENT, () => {
          info(OPEN_EVENT);
          void openVantorel();
        }),
        listen(SETTINGS_EVENT, () => openGeneralSettings()),
      ]);
    } catch (failure) {
      stepFailed(
        `Error setting up event listeners: ${String(failure)}`,
        'EventListenersError',
        failure,
      );
    }
  }

  /** Closes the splash; with a name, greets and opens the tool window unless onboarding shows. */
  async onReady(): Promise<void> {
    void closeSplash();
    if (this.name === undefined) return;
    await this.greet();
    await this.openToolWindowUnlessOnboarding();
  }

  private async greet(): Promise<void> {
    try {
      let permitted = await notification.isPermissionGranted();
      if (!permitted) permitted = (await notification.requestPermission()) === 'granted';
      if (permitted) showNotification(NOTICE_TITLE, 'Vantorel is now running!');
    } catch (failure) {
      stepFailed(
        `Error handling notification permission: ${getErrorMessage(failure)}`,
        'NotificationPermissionError',
        failure,
      );
    }
  }

  private async openToolWindowUnlessOnboarding(): Promise<void> {
    try {
      const onboarding = await getWindow(ONBOARDING_WINDOW);
      if (onboarding === null || !(await onboarding.isVisible())) void openVantorel();
    } catch (failure) {
      stepFailed(
        `Error checking onboarding window: ${getErrorMessage(failure)}`,
        'OnboardingWindowError',
        failure,
      );
    }
  }

  /**
   * Announces an available update once; installs nothing. Skipped while offline, and without an
   * update server (then the updater is off: nothing to check, nothing to report).
   */
  async checkUpdates(): Promise<void> {
    try {
      if (!(await updater.isEnabled())) return;
      if (!(await isOnline())) return;
      info('Checking for updates');
      const update = await updater.check();
      if (update === null) return;
      info('Update available');
      showNotification(NOTICE_TITLE, 'A new version of Vantorel is available!');
    } catch (failure) {
      stepFailed(`Error checking for updates: ${String(failure)}`, 'UpdateCheckError', failure);
    }
  }

  /** Opens the onboarding window; never fails. */
  async startOnboarding(): Promise<void> {
    try {
      info('Starting onboarding');
      await sendSignal('ONBOARDING_START');
      await openOnboardingWindow();
      void closeSplash();
    } catch (failure) {
      stepFailed(
        `Error starting onboarding: ${getErrorMessage(failure)}`,
        'OnboardingError',
        failure,
      );
    }
  }
}

export const app = App.getInstance();
