// System notifications through the desktop's notification service.
import { invoke } from './core';

export interface NotificationOptions {
  readonly title: string;
  readonly body?: string;
  /** A themed icon name; the application's own icon when unset. */
  readonly icon?: string;
}

export type Permission = 'granted' | 'denied' | 'default';

/** The desktop needs no permission: always true. */
export const isPermissionGranted = (): Promise<boolean> =>
  invoke<boolean>('plugin:notification|is_permission_granted');

export const requestPermission = (): Promise<Permission> =>
  invoke<Permission>('plugin:notification|request_permission');

/**
 * Shows a notification. A desktop without a notification server drops it (the program logs
 * a warning); the call still succeeds. A malformed notification rejects with the reason.
 */
export async function sendNotification(options: NotificationOptions | string): Promise<void> {
  const note = typeof options === 'string' ? { title: options } : options;
  await invoke('plugin:notification|notify', { options: note });
}
