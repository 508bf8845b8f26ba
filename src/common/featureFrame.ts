// The intake of a tool: the paths a routed request delivers under the tool's own event names,
// the paths dropped onto the window, and the announcement that the tool can take them.
import { emit, getCurrentWindow, listen } from '../framework';
import { getErrorMessage } from './errors';
import { error } from './log';
import { Subscriptions } from './subscriptions';

/** Sent by a tool's frame once its intake listens; the tool window and its tabs wait for it. */
export const FEATURE_READY_EVENT = 'feature-ready';
/** Delay between a frame's mount and its announcement. */
export const FEATURE_READY_DELAY_MS = 100;

/** What a routed request hands to a tool. */
export interface FilesPayload {
  readonly files: string[];
}

/**
 * A tool's intake routine. `autoStart` is true for routed files, which may start a run at once;
 * dropped files come without it and always wait for the user. Routed files also name the event
 * they came under: the tool's id or one of its presets.
 */
export type FilesHandler = (files: string[], autoStart?: boolean, intake?: string) => void;

export interface FeatureIntake {
  /** The tool's id, which is also the name of its intake event. */
  readonly name: string;
  /** Further intake event names: the tool's preset ids. */
  readonly actions?: readonly string[];
  /** Read at every delivery, so the owner can swap its routine without registering again. */
  readonly handler: () => FilesHandler | undefined;
}

/** The paths of a payload that claims to be `FilesPayload`; anything else gives none. */
export function filesOf(payload: unknown): string[] {
  if (typeof payload !== 'object' || payload === null) return [];
  const files = (payload as { files?: unknown }).files;
  if (!Array.isArray(files)) return [];
  return files.filter((file): file is string => typeof file === 'string' && file !== '');
}

/**
 * The listeners of one mounted tool frame. They are registered when the frame is created;
 * `mounted` starts the countdown to `feature-ready`, `dispose` ends everything.
 */
export class FeatureFrame {
  private readonly subscriptions = new Subscriptions();
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly intake: FeatureIntake) {
    // One listener per distinct name: a name given twice must not hand the files over twice.
    const names = new Set([intake.name, ...(intake.actions ?? [])]);
    for (const name of names) {
      this.subscriptions.add(
        listen<unknown>(name, ({ payload }) => this.deliver(filesOf(payload), name)),
      );
    }
    this.subscriptions.add(
      getCurrentWindow().onDragDropEvent(({ payload }) => {
        if (payload.type === 'drop') this.deliver(payload.paths);
      }),
    );
  }

  /** Starts the countdown to the announcement; later calls change nothing. */
  mounted(): void {
    if (this.timer !== undefined || this.subscriptions.isClosed) return;
    this.timer = setTimeout(() => void this.announce(), FEATURE_READY_DELAY_MS);
  }

  /** Removes every listener; a frame disposed before its announcement never announces. */
  dispose(): void {
    clearTimeout(this.timer);
    this.subscriptions.close();
  }

  private async announce(): Promise<void> {
    // Files sent in answer to the announcement must find the intake listening.
    await this.subscriptions.settled();
    if (this.subscriptions.isClosed) return;
    await emit(FEATURE_READY_EVENT).catch((failure: unknown) =>
      error(`Could not announce ${this.intake.name}: ${getErrorMessage(failure)}`),
    );
  }

  /** Routed files come with the event they were sent under; dropped ones without. */
  private deliver(files: string[], intake?: string): void {
    const handler = this.intake.handler();
    // An empty list would only reset what the tool shows.
    if (handler === undefined || files.length === 0) return;
    if (intake !== undefined) handler(files, true, intake);
    else handler(files);
  }
}
