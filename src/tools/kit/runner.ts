// The one life cycle of every tool: taking files (or an address) in, the options and their
// stored copy, the automatic start, one run at a time with its installs and its usage signal
// sent once, each job's end on its row, stops per row and for all, "Try again", the resets,
// and files routed during a run kept for after it. A tool states its kind of job and what is
// its own; everything else happens here.
import { getErrorMessage } from '../../common/errors';
import { error, info } from '../../common/log';
import { extensionOf, nameOf } from '../../common/paths';
import { sendSignal } from '../../common/signals';
import { RunFailure } from '../../engine/failure';
import { failureDetail, failureSentence, placesOf } from '../../engine/failureSentence';
import { installPrograms, type ProgramName } from '../../engine/programs';
import { fs } from '../../framework';
import { actionTypeOf, type ToolId } from '../panel';
import { handleAutoStart } from './autoStart';
import {
  FRESH,
  readFile,
  reductionOf,
  type FileExtras,
  type IntakeNotice,
  type ListedFile,
} from './files';
import type { JobContext, JobKind, JobOutput, PlanEntry } from './jobs';
import { configKey, storeOptions, withDefaults } from './storedOptions';
import { ToolState } from './toolState';

export interface RunnerState<O, E> {
  readonly files: readonly ListedFile[];
  readonly options: O;
  /** The user's edit of the one file shown (single tools). */
  readonly edit: E;
  /** The address of a tool that takes no files. */
  readonly address: string;
  /** The plan of a plan tool, as last shown: the run applies exactly this. */
  readonly plan: readonly PlanEntry[];
  /** Lower-case extensions of every file listed since the last full reset. */
  readonly seenExtensions: readonly string[];
  readonly loading: boolean;
  readonly processing: boolean;
  readonly processComplete: boolean;
  readonly outputFiles: readonly string[];
  readonly sizeReduction: number;
  readonly percentageReduction: number;
  /** Paths of the rows whose job is going: only these show a spinner or a stop button. */
  readonly running: readonly string[];
  /** 0 to 100: how far the job of a tool without rows has got (a download). */
  readonly progress: number;
  /** Why files of the last intake were not listed (folders, files that vanished). */
  readonly notices: readonly IntakeNotice[];
  /** Why the last run as a whole failed (its programs, a merge, a Save). */
  readonly failure?: string;
  /** Why the last run's output still has its original beside it (a single tool's Save). */
  readonly note?: string;
  /** Counts the runs; the ends of an older run are not applied. */
  readonly runId: number;
  /** Counts the outputs written over the file shown, so its preview is read anew. */
  readonly version: number;
}

export interface FilesSpec {
  /** Lower-case extensions the tool runs on; other listed files carry the unsupported tag. */
  readonly extensions: readonly string[];
  /** Runs every listed file, supported or not (the SVG tools hand all to their loader). */
  readonly runsAll?: boolean;
  /** A listed file of a supported kind the tool still cannot take (an encrypted PDF). */
  readonly refuses?: (file: ListedFile) => boolean;
  /** What the tool reads, as a failed row's sentence names it: "a picture". */
  readonly subject?: string;
  /** Reads what the rows show beyond name and size (a preview, the picture's size). */
  readonly describe?: (path: string) => Promise<FileExtras>;
  /**
   * One file at a time: the first path taken replaces the one shown, and a path of another
   * kind is refused with a notice while the shown one stays.
   */
  readonly one?: boolean;
}

export interface EditSpec<E> {
  /** The edit of a file just taken in, and after a reset. */
  readonly none: E;
  /** Whether there is anything to do. */
  readonly hasWork: (edit: E) => boolean;
  /** The edit a preset id asks for, given the current one. */
  readonly preset?: (action: string, edit: E) => E;
}

/** What a finished run did. */
export interface RunSummary<O> {
  readonly options: O;
  /** The paths written, in the order the jobs finished. */
  readonly outputs: readonly JobOutput[];
  /** The sizes of the written files added up. */
  readonly newTotal: number;
}

export interface ToolSpec<O extends object, E = undefined> {
  /** The tool's catalogue id: its stored options live under it + "-config". */
  readonly id: ToolId;
  readonly defaults: O;
  readonly job: JobKind<O, E>;
  /** The files it takes; a tool without files takes an address. */
  readonly files?: FilesSpec;
  readonly edit?: EditSpec<E>;
  /** The programs a run needs, installed once at its start. */
  readonly programs?: (options: O) => readonly ProgramName[];
  /**
   * The extra fields of the usage signal, sent once after a run that made outputs, with the
   * action type of the tool's id. Without this: the number of outputs as `fileCount`.
   */
  readonly signal?: (options: O, outputs: number) => Record<string, unknown>;
  /**
   * What of the options is stored for the automatic start (passwords stay out); false: nothing
   * is stored and the tool never starts by itself.
   */
  readonly stored?: false | ((options: O) => Partial<O>);
  /** When the options are stored: as a run starts, after every run, or after one that made outputs. */
  readonly storeAt?: 'start' | 'end' | 'success';
  /** A run is allowed with these options and this state (a target chosen, a value above 0). */
  readonly canRun?: (state: RunnerState<O, E>) => boolean;
  /** After files were listed, before an automatic start (a prefill from the pictures). */
  readonly onListed?: (runner: JobRunner<O, E>) => void;
  /** When a run starts (a tool's own log line). */
  readonly onStart?: (runner: JobRunner<O, E>, options: O) => void;
  /** A job failed: the tool's own log line. */
  readonly onJobFailure?: (failure: RunFailure, key: string) => void;
  /** After a finished run (empty the list once the originals are gone). */
  readonly afterRun?: (runner: JobRunner<O, E>, run: RunSummary<O>) => void;
}

/** One job of a run: the rows it stands for and how it starts. */
interface Job {
  readonly key: string;
  readonly rows: readonly string[];
  readonly start: (job: JobContext) => Promise<readonly JobOutput[]>;
}

/** A run whose programs could not be put in place. */
export const INSTALL_FAILED =
  'A program this tool needs could not be installed: check the connection and try again.';

const ADDRESS = 'address';
const ALL = 'all';

const IDLE = {
  processing: false,
  processComplete: false,
  outputFiles: [],
  sizeReduction: 0,
  percentageReduction: 0,
  running: [],
  progress: 0,
  failure: undefined,
  note: undefined,
} as const;

/** A file taken in while a run was going: it waits for the run to end. */
interface Waiting {
  readonly paths: readonly string[];
  readonly autoStart: boolean;
  readonly action?: string;
}

export class JobRunner<O extends object, E = undefined> {
  readonly state: ToolState<RunnerState<O, E>>;
  private stops = new Map<string, AbortController>();
  private waiting: Waiting[] = [];

  constructor(readonly spec: ToolSpec<O, E>) {
    this.state = new ToolState<RunnerState<O, E>>({
      files: [],
      options: spec.defaults,
      edit: spec.edit?.none as E,
      address: '',
      plan: [],
      seenExtensions: [],
      loading: false,
      notices: [],
      runId: 0,
      version: 0,
      ...IDLE,
    });
  }

  get configKey(): string {
    return configKey(this.spec.id);
  }

  isSupported = (file: Pick<ListedFile, 'name'>): boolean =>
    this.spec.files?.extensions.includes(extensionOf(file.name)) === true;

  /** A file of a supported kind that the tool still cannot take (an encrypted PDF). */
  isRefused = (file: ListedFile): boolean => this.spec.files?.refuses?.(file) === true;

  private takes = (file: ListedFile): boolean => this.isSupported(file) && !this.isRefused(file);

  /** The files a run works on. */
  runnable(files: readonly ListedFile[] = this.state.get().files): ListedFile[] {
    return this.spec.files?.runsAll === true ? [...files] : files.filter(this.takes);
  }

  // -- Intake --------------------------------------------------------------------------------

  /**
   * Takes files in: a finished run is cleared first (new files start a new batch), paths
   * already listed are skipped, and folders or paths that cannot be read are left out with a
   * notice. Routed files (`autoStart`) may start a run with the stored options; `action` is
   * the preset they were routed under. Files that come while a run is going wait for its end.
   */
  async handleFiles(paths: readonly string[], autoStart = false, action?: string): Promise<void> {
    if (this.spec.files === undefined || paths.length === 0) return;
    if (this.state.get().processing) {
      this.waiting.push({ paths, autoStart, action });
      return;
    }
    const listed = this.spec.files.one === true ? await this.takeOne(paths, action) : true;
    if (!listed) return;
    if (this.spec.files.one !== true) await this.takeAll(paths);
    this.spec.onListed?.(this);
    this.replan();
    if (this.spec.stored === false) return;
    try {
      await handleAutoStart((stored) => this.run(stored), autoStart, this.configKey);
    } catch (failure) {
      // Stored options that cannot be read: the files stay listed and wait for the user.
      error(`Could not start ${this.spec.id} by itself: ${getErrorMessage(failure)}`);
    }
  }

  private async takeAll(paths: readonly string[]): Promise<void> {
    if (this.state.get().processComplete) this.reset();
    this.state.set({ loading: true, notices: [] });
    const describe = this.spec.files?.describe;
    const read = await Promise.all([...new Set(paths)].map((path) => readFile(path, describe)));
    this.state.set((state) => {
      const known = new Set(state.files.map((file) => file.path));
      const added = read.flatMap((entry) =>
        'file' in entry && !known.has(entry.file.path) ? [entry.file] : [],
      );
      const extensions = added.map((file) => extensionOf(file.name));
      return {
        files: [...state.files, ...added],
        seenExtensions: [...new Set([...state.seenExtensions, ...extensions])],
        notices: read.flatMap((entry) => ('notice' in entry ? [entry.notice] : [])),
        loading: false,
      };
    });
  }

  /** The first path replaces the file shown, unless it is no file of the tool's kinds. */
  private async takeOne(paths: readonly string[], action?: string): Promise<boolean> {
    const [first] = paths;
    if (first === undefined) return false;
    const read = await readFile(first, this.spec.files?.describe);
    if ('notice' in read) {
      this.state.set({ notices: [read.notice] });
      return false;
    }
    if (!this.isSupported(read.file)) {
      this.state.set({
        notices: [{ text: read.file.name, unsupported: extensionOf(read.file.name) }],
      });
      return false;
    }
    if (this.state.get().processComplete) this.reset();
    const { edit } = this.spec;
    this.state.set((state) => ({
      files: [read.file],
      notices: [],
      failure: undefined,
      edit:
        action === undefined || edit?.preset === undefined
          ? state.edit
          : edit.preset(action, state.edit),
    }));
    return true;
  }

  // -- Options and the things a run reads ----------------------------------------------------

  /** A change of the options; after a finished run it clears the result and keeps the list. */
  setOptions(change: Partial<O>): void {
    this.softResetIfDone();
    this.state.set((state) => ({ options: { ...state.options, ...change } }));
    this.replan();
  }

  /** A change of the edit of the file shown. */
  setEdit(edit: E | ((current: E) => E)): void {
    this.softResetIfDone();
    this.state.set((state) => ({
      edit: typeof edit === 'function' ? (edit as (current: E) => E)(state.edit) : edit,
    }));
  }

  /** The address of a tool that takes no files. */
  setAddress(address: string): void {
    this.softResetIfDone();
    this.state.set({ address });
  }

  private softResetIfDone(): void {
    if (this.state.get().processComplete) this.reset(false);
  }

  /** Shows the plan anew from the list and the options. */
  private replan(): void {
    const { job } = this.spec;
    if (job.kind !== 'plan') return;
    this.state.set((state) => ({ plan: job.plan(state.files, state.options) }));
  }

  /** Whether a run may start now. */
  canRun(state: RunnerState<O, E> = this.state.get()): boolean {
    if (state.processing) return false;
    const { suffix, outputFolder } = state.options as {
      suffix?: { enabled: boolean; value: string };
      outputFolder?: string;
    };
    if (outputFolder === '') return false;
    if (suffix !== undefined && suffix.enabled && suffix.value === '') return false;
    if (this.spec.edit !== undefined && !this.spec.edit.hasWork(state.edit)) return false;
    const hasInput =
      this.spec.job.kind === 'address'
        ? state.address !== ''
        : this.spec.job.kind === 'plan'
          ? state.plan.length > 0
          : this.runnable(state.files).length > 0;
    return hasInput && (this.spec.canRun?.(state) ?? true);
  }

  // -- Runs ----------------------------------------------------------------------------------

  /**
   * Runs every job of the tool at once, with `stored` options when given (an automatic start).
   * Always ends: a failing job keeps its failure on its row and the others go on.
   */
  async run(stored?: unknown): Promise<void> {
    if (stored !== undefined) {
      this.state.set((state) => ({ options: this.fromStored(state.options, stored) }));
      this.replan();
    }
    const before = this.state.get();
    if (!this.canRun(before)) return;
    const { options } = before;
    const runId = before.runId + 1;
    const jobs = this.jobsOf(before);
    const keys = new Set(jobs.flatMap((job) => job.rows));
    this.stops = new Map(jobs.map((job) => [job.key, new AbortController()]));
    this.state.set((state) => ({
      ...IDLE,
      runId,
      processing: true,
      running: [...keys],
      notices: [],
      files: state.files.map((file) => (keys.has(file.path) ? { ...file, ...FRESH } : file)),
    }));
    this.spec.onStart?.(this, options);
    if (this.spec.storeAt === 'start') this.store(options);

    const outputs: JobOutput[] = [];
    const totals = { made: 0, from: 0 };
    let failure: RunFailure | undefined;
    try {
      await installPrograms(this.spec.programs?.(options) ?? []);
    } catch (thrown) {
      // The programs could not be installed: the run ends with nothing processed.
      const detail = RunFailure.from(thrown).message;
      failure = RunFailure.shown(INSTALL_FAILED, detail);
      error(`${this.spec.id}: ${detail}`);
      this.endRows(runId, [...keys], { error: INSTALL_FAILED, errorDetail: detail });
    }
    if (failure === undefined) {
      await Promise.all(
        jobs.map(async (job) => {
          const made = await this.runJob(runId, job);
          if (made instanceof RunFailure) {
            failure = made;
            return;
          }
          outputs.push(...made);
          totals.made += made.reduce((sum, output) => sum + output.size, 0);
          totals.from += this.sizeOf(job.rows);
        }),
      );
    }
    // A newer run took over: this one's end is not its to show.
    if (this.state.get().runId !== runId) return;
    this.finish(options, outputs, totals, failure);
  }

  /**
   * The stored options laid over the defaults; what the tool keeps out of its store (the
   * passwords) stays as entered.
   */
  private fromStored(current: O, stored: unknown): O {
    const options = withDefaults(this.spec.defaults, stored);
    const filter = this.spec.stored;
    if (typeof filter !== 'function') return options;
    const kept = new Set(Object.keys(filter(this.spec.defaults)));
    const unstored = Object.entries(current).filter(([key]) => !kept.has(key));
    return { ...options, ...Object.fromEntries(unstored) };
  }

  /** Starts a new run with the current options (after a run whose jobs were all stopped). */
  retry(): Promise<void> {
    return this.run();
  }

  /** Stops the job of one row; the other jobs go on. */
  stop(path: string): void {
    this.stops.get(path)?.abort();
  }

  /** Stops every job; the run leaves its running state at once, its ends still come in. */
  stopAll(): void {
    for (const stop of this.stops.values()) stop.abort();
    this.state.set({ processing: false });
  }

  private jobsOf(state: RunnerState<O, E>): Job[] {
    const { job } = this.spec;
    const files = this.runnable(state.files);
    const { options } = state;
    switch (job.kind) {
      case 'per-file':
        return files.map((file) => ({
          key: file.path,
          rows: [file.path],
          start: async (context) => [
            await this.guarded(file, () => job.run(file, options, context)),
          ],
        }));
      case 'single':
        return files.slice(0, 1).map((file) => ({
          key: file.path,
          rows: [file.path],
          start: async (context) => [
            await this.guarded(file, () => job.run(file, options, state.edit, context)),
          ],
        }));
      case 'one-to-many':
        return files.map((file) => ({
          key: file.path,
          rows: [file.path],
          start: (context) => this.guarded(file, () => job.run(file, options, context)),
        }));
      case 'many-to-one':
        return [
          {
            key: ALL,
            rows: files.map((file) => file.path),
            start: async (context) => [await job.run(files, options, context)],
          },
        ];
      case 'address':
        return [
          {
            key: ADDRESS,
            rows: [],
            start: async (context) => [await job.run(state.address, options, context)],
          },
        ];
      case 'plan': {
        // Applied once, when the first entry's job starts; a stop of any entry stops the
        // steps of the plan not taken yet.
        const stop = new AbortController();
        let outcomes: readonly Promise<JobOutput>[] | undefined;
        return state.plan.map((entry, index) => ({
          key: entry.path,
          rows: [entry.path],
          start: async (context) => {
            context.signal.addEventListener('abort', () => stop.abort(), { once: true });
            outcomes ??= job.apply(state.plan, options, stop.signal);
            const outcome = outcomes[index];
            if (outcome === undefined) throw new Error(`no outcome for ${entry.path}`);
            return [await outcome];
          },
        }));
      }
    }
  }

  /** Listed a while ago: the file may have gone since. */
  private async guarded<T>(file: ListedFile, run: () => Promise<T>): Promise<T> {
    if (!(await fs.exists(file.path))) {
      throw RunFailure.problem('gone', `${file.name} no longer exists.`);
    }
    return run();
  }

  /** Runs one job and puts its end on its rows; answers its outputs or its failure. */
  private async runJob(runId: number, job: Job): Promise<readonly JobOutput[] | RunFailure> {
    const stop = this.stops.get(job.key) ?? new AbortController();
    const context: JobContext = {
      signal: stop.signal,
      progress: (percentage, newSize) => {
        if (this.state.get().runId !== runId) return;
        if (job.rows.length === 0) {
          this.state.set({ progress: percentage });
          return;
        }
        this.updateRows(job.rows, (file) => ({
          progress: percentage,
          convertedSize: newSize ?? file.convertedSize,
        }));
      },
    };
    try {
      const made = await job.start(context);
      if (this.state.get().runId === runId) {
        this.endRows(runId, job.rows, {
          convertedSize: made.reduce((sum, output) => sum + output.size, 0),
          progress: 100,
          output: made[0]?.path,
          note: made.find((output) => output.note !== undefined)?.note,
        });
        this.state.set((state) => ({
          outputFiles: [...state.outputFiles, ...made.map((output) => output.path)],
        }));
      }
      return made;
    } catch (thrown) {
      const failure = stop.signal.aborted ? RunFailure.cancelled() : RunFailure.from(thrown);
      const ended = await this.describeFailure(failure, job.rows);
      if (failure.kind === 'cancelled') info(`${this.spec.id}: a job was stopped`);
      else info(`${this.spec.id} failed: ${ended.error} (${ended.errorDetail})`);
      this.spec.onJobFailure?.(failure, job.key);
      // A job for all the files together leaves them unmarked when it fails.
      if (this.spec.job.kind !== 'many-to-one') {
        this.endRows(
          runId,
          job.rows,
          failure.kind === 'cancelled'
            ? { canceled: true, progress: 0, convertedSize: 0 }
            : { ...ended, progress: 0, convertedSize: 0 },
        );
      } else {
        this.endRows(runId, job.rows, {}, false);
      }
      return failure;
    }
  }

  /**
   * The sentence a row shows for `failure` and the detail of its tooltip (and of the log), with
   * the places of the user's disk replaced.
   */
  private async describeFailure(
    failure: RunFailure,
    rows: readonly string[],
  ): Promise<{ error: string; errorDetail: string }> {
    return {
      error: failureSentence(failure, this.spec.files?.subject),
      errorDetail: failureDetail(failure, await placesOf(rows)),
    };
  }

  /** Marks rows of run `runId` ended with `change`; nothing when a newer run took over. */
  private endRows(
    runId: number,
    rows: readonly string[],
    change: Partial<ListedFile>,
    completed = true,
  ): void {
    if (this.state.get().runId !== runId) return;
    const ended = new Set(rows);
    this.updateRows(rows, () => (completed ? { ...change, completed: true } : change));
    this.state.set((state) => ({ running: state.running.filter((path) => !ended.has(path)) }));
  }

  private updateRows(
    rows: readonly string[],
    change: (file: ListedFile) => Partial<ListedFile>,
  ): void {
    const keys = new Set(rows);
    this.state.set((state) => ({
      files: state.files.map((file) => (keys.has(file.path) ? { ...file, ...change(file) } : file)),
    }));
  }

  private sizeOf(rows: readonly string[]): number {
    const keys = new Set(rows);
    return this.state
      .get()
      .files.filter((file) => keys.has(file.path))
      .reduce((sum, file) => sum + file.size, 0);
  }

  private finish(
    options: O,
    outputs: readonly JobOutput[],
    totals: { made: number; from: number },
    failure: RunFailure | undefined,
  ): void {
    if (outputs.length > 0) {
      const extra = this.spec.signal?.(options, outputs.length) ?? { fileCount: outputs.length };
      void sendSignal('VANTOREL', { actionType: actionTypeOf(this.spec.id), ...extra });
    }
    const kind = this.spec.job.kind;
    // A Save or a merge that failed leaves the tool ready to try again, not complete.
    const whole = kind === 'single' || kind === 'many-to-one';
    const complete = !(whole && failure !== undefined && outputs.length === 0);
    const shown =
      failure !== undefined && failure.kind !== 'cancelled'
        ? failureSentence(failure, this.spec.files?.subject)
        : undefined;
    this.state.set({
      ...reductionOf(totals.from, totals.made),
      processing: false,
      processComplete: complete,
      running: [],
      progress: 0,
      failure: whole || outputs.length === 0 ? shown : undefined,
      note: kind === 'single' ? outputs[0]?.note : undefined,
    });
    const storeAt = this.spec.storeAt ?? 'end';
    if (storeAt === 'end' || (storeAt === 'success' && outputs.length > 0)) this.store(options);
    const newTotal = outputs.reduce((sum, output) => sum + output.size, 0);
    this.spec.afterRun?.(this, { options, outputs, newTotal });
    this.takeWaiting();
  }

  private store(options: O): void {
    const { stored } = this.spec;
    if (stored === false) return;
    storeOptions(this.spec.id, stored === undefined ? options : stored(options));
  }

  /** Files that came during the run: taken in now, as one intake. */
  private takeWaiting(): void {
    const waiting = this.waiting;
    if (waiting.length === 0) return;
    this.waiting = [];
    const paths = waiting.flatMap((entry) => entry.paths);
    const routed = waiting.filter((entry) => entry.autoStart);
    void this.handleFiles(paths, routed.length > 0, routed.at(-1)?.action);
  }

  // -- Resets --------------------------------------------------------------------------------

  /**
   * Full reset: no files, default options and edit. Soft reset (`complete` false): every file
   * back to not done, the list, options and edit kept. Both clear the last result.
   */
  reset(complete = true): void {
    if (complete) {
      this.state.set({
        files: [],
        options: this.spec.defaults,
        edit: this.spec.edit?.none as E,
        seenExtensions: [],
        notices: [],
        plan: [],
        ...IDLE,
      });
      return;
    }
    this.state.set((state) => ({
      ...IDLE,
      processing: state.processing,
      running: state.running,
      files: state.files.map((file) => ({ ...file, ...FRESH })),
    }));
    this.replan();
  }

  /** Drops one listed file. */
  removeItem(path: string): void {
    this.state.set((state) => ({
      files: state.files.filter((file) => file.path !== path),
      notices: [],
    }));
    this.replan();
  }

  /**
   * Lists every file whose job made an output under that output instead (a renamed file under
   * its new name), so the same files can be worked on again.
   */
  adoptOutputs(): void {
    this.state.set((state) => ({
      ...IDLE,
      files: state.files.map(({ output, ...file }) =>
        output === undefined
          ? { ...file, ...FRESH }
          : { ...file, ...FRESH, path: output, name: nameOf(output) },
      ),
    }));
    this.replan();
  }
}
