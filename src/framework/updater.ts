// The program's own updates: ask the release manifest for a newer version, download its
// package (verified against the program's signing key before anything else happens to it)
// and stage it; the next launch verifies it again and runs the new version.
import { invoke } from './core';
import { listen } from './event';

export interface CheckOptions {
  /** Milliseconds the manifest request may take in all. */
  timeout?: number;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

let downloads = 0;

// A name no other download of this page (or of another page) uses at the same time.
function eventName(): string {
  const random =
    typeof crypto !== 'undefined' && 'randomUUID' in crypto
      ? crypto.randomUUID()
      : Math.random().toString(36).slice(2);
  downloads += 1;
  return `updater://download/${random}-${downloads}`;
}

/** A newer version the manifest offers. */
export class Update {
  /** Always true: a check that finds nothing answers null, not an Update. */
  readonly available = true;
  readonly currentVersion: string;
  readonly version: string;
  /** Publication time (RFC 3339) when the manifest gives one. */
  readonly date: string | undefined;
  /** Release notes when the manifest gives them. */
  readonly body: string | undefined;
  readonly rawJson: Record<string, unknown>;
  private readonly rid: number;

  constructor(metadata: UpdateMetadata) {
    this.rid = metadata.rid;
    this.currentVersion = metadata.currentVersion;
    this.version = metadata.version;
    this.date = metadata.date ?? undefined;
    this.body = metadata.body ?? undefined;
    this.rawJson = metadata.rawJson;
  }

  /** Downloads and verifies the package; rejects (and keeps nothing) when it does not verify. */
  async download(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    await this.withProgress('plugin:updater|download', onEvent);
  }

  /** Stages the downloaded package for the next launch. */
  async install(): Promise<void> {
    await invoke('plugin:updater|install', { rid: this.rid });
  }

  /**
   * Downloads, verifies and stages the package in one call: while it runs, another
   * installation (of any window) is refused (`isAlreadyInstalling`).
   */
  async downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    await this.withProgress('plugin:updater|download_and_install', onEvent);
  }

  private async withProgress(
    command: string,
    onEvent: ((event: DownloadEvent) => void) | undefined,
  ): Promise<void> {
    if (onEvent === undefined) {
      await invoke(command, { rid: this.rid });
      return;
    }
    const name = eventName();
    const stop = await listen<DownloadEvent>(name, (event) => onEvent(event.payload));
    try {
      await invoke(command, { rid: this.rid, onEvent: name });
    } finally {
      stop();
    }
  }
}

/** Whether the installation sets an update server; without one the updater is off. */
export async function isEnabled(): Promise<boolean> {
  return invoke<boolean>('plugin:updater|enabled');
}

/** The update the manifest offers, or null when its version is not newer than ours. */
export async function check(options: CheckOptions = {}): Promise<Update | null> {
  const args: Record<string, unknown> = {};
  if (options.timeout !== undefined) args['timeout'] = options.timeout;
  const metadata = await invoke<UpdateMetadata | null>('plugin:updater|check', args);
  return metadata === null ? null : new Update(metadata);
}

/** Whether `failure` is the refusal of an installation because another one runs. */
export const isAlreadyInstalling = (failure: unknown): boolean =>
  String(failure instanceof Error ? failure.message : failure) === 'already installing';
