// The download panel pattern's data: the tool's run on the kit's address job (the field's text,
// the options, the one download at a time with its progress, Cancel, "Try again" and the
// resets), and what is known of the address in the field. Both live at page level, so a
// download goes on, and can be cancelled, while another tool is shown.
import { getErrorMessage } from '../../../common/errors';
import { error } from '../../../common/log';
import type { DownloadHandle } from '../../../engine/download';
import type { ProgramName } from '../../../engine/programs';
import { downloadJob } from '../../kit/engineJobs';
import { JobRunner } from '../../kit/runner';
import { ToolState } from '../../kit/toolState';
import type { ToolId } from '../../panel';

/** What the panel knows of the address in the field. */
export interface AddressInfo<I> {
  /** What the last answer that counted gave. */
  readonly loaded?: I;
  /** The newest load has not answered yet. */
  readonly loading: boolean;
  /** Why the newest load failed. */
  readonly failure?: string;
  /** Counts the full resets: the folder select starts again with its own choices. */
  readonly resets: number;
}

/** Starts one download: the engine call with the run's callbacks. */
export type StartDownload<O, I> = (
  address: string,
  options: O,
  loaded: I | undefined,
  progress: (percentage: number) => void,
  completion: (canceled: boolean) => void,
  signal: AbortSignal,
) => Promise<DownloadHandle>;

export interface DownloadSpec<O extends object, I> {
  readonly id: ToolId;
  readonly defaults: O;
  /** The programs a download needs, installed as it starts. */
  readonly programs: readonly ProgramName[];
  readonly start: StartDownload<O, I>;
  /** The usage signal's fields besides its action type, given the address. */
  readonly signal?: (address: string) => Record<string, unknown>;
  /** A download may start with what is known of the address (Download MP3 needs a title). */
  readonly ready?: (loaded: I | undefined) => boolean;
  /** What an answer that counts changes beyond what is known (the choices it selects). */
  readonly onLoaded?: (loaded: I, runner: JobRunner<O>) => void;
}

/** Folder choices of a download: no "Same folder", since no input lies anywhere. */
export const DOWNLOAD_FOLDERS = ['Desktop', 'Documents', 'Downloads', 'Choose from Finder'];
export const DEFAULT_DOWNLOAD_FOLDER = 'Downloads';

export class DownloadTool<O extends { readonly outputFolder: string }, I> {
  readonly runner: JobRunner<O>;
  readonly info = new ToolState<AddressInfo<I>>({ loading: false, resets: 0 });
  private latest = 0;

  constructor(private readonly spec: DownloadSpec<O, I>) {
    this.runner = new JobRunner<O>({
      id: spec.id,
      defaults: spec.defaults,
      stored: false,
      programs: () => spec.programs,
      canRun: () => spec.ready?.(this.info.get().loaded) ?? true,
      signal: () => spec.signal?.(this.runner.state.get().address) ?? {},
      job: {
        kind: 'address',
        run: (address, options, job) =>
          downloadJob(job, (progress, completion, signal) =>
            spec.start(address, options, this.info.get().loaded, progress, completion, signal),
          ),
      },
    });
  }

  /**
   * Asks `fetch` about `address` (a value the field takes). Only the answer to the newest
   * question counts: an older one arriving later would name the download after another video.
   * `fetch` answers nothing when it learnt nothing; a failure is logged and kept as the
   * failure text.
   */
  async load(
    address: string,
    fetch: (address: string, earlier: I | undefined) => Promise<I | undefined>,
    failureText: (cause: string) => string = (cause) => cause,
  ): Promise<void> {
    const question = ++this.latest;
    this.info.set({ loading: true });
    try {
      const answer = await fetch(address, this.info.get().loaded);
      if (question !== this.latest) return;
      const known = answer === undefined ? {} : { loaded: answer };
      this.info.set({ loading: false, failure: undefined, ...known });
      if (answer !== undefined) this.spec.onLoaded?.(answer, this.runner);
    } catch (failure) {
      const text = failureText(getErrorMessage(failure));
      error(text);
      if (question !== this.latest) return;
      this.info.set({ loading: false, failure: text });
    }
  }

  /** The field's text; after a finished run it clears the result. */
  setAddress(address: string): void {
    this.runner.setAddress(address);
  }

  /** The display that belongs to the panel shown starts again. */
  shown(): void {
    this.info.set({ loading: false, failure: undefined });
  }

  /** "Reset" and the field's clear button: no address, the default options and folders. */
  reset(): void {
    this.runner.reset();
    this.runner.setAddress('');
    this.info.set((info) => ({ failure: undefined, resets: info.resets + 1 }));
  }
}
