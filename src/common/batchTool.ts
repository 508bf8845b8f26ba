// What every batch tool repeats: taking files in, listing them, installing the tools a run
// needs, running every file at once, keeping each file's result or failure, the totals, the
// resets, the stored options and the usage signal. A tool states only what is its own.
import { fs } from '../framework';
import { handleAutoStart } from './autoStart';
import { getErrorMessage } from './errors';
import { error, info } from './log';
import { extensionOf, nameOf, type SuffixOption } from './paths';
import { sendSignal } from './signals';
import { configKey, storeOptions, withDefaults } from './storedOptions';
import { ToolState } from './toolState';

/** The options every tool has. */
export interface CommonOptions {
  readonly suffix: SuffixOption;
  readonly outputFolder: string;
  readonly removeOriginal: boolean;
}

/** One listed file. */
export interface ListedFile {
  readonly name: string;
  readonly path: string;
  readonly size: number;
  /** The asset address the row shows, when the tool shows pictures. */
  readonly preview?: string;
  /** Natural size of the picture; 0 when the page could not decode it. */
  readonly width: number;
  readonly height: number;
  readonly completed: boolean;
  readonly convertedSize: number;
  readonly error?: string;
  /** Why a file that was made still has its original although its removal was asked for. */
  readonly note?: string;
}

export interface BatchState<O extends CommonOptions> {
  readonly files: readonly ListedFile[];
  readonly options: O;
  /** Lower-case extensions of every file listed since the last full reset. */
  readonly seenExtensions: readonly string[];
  readonly loading: boolean;
  readonly processing: boolean;
  readonly processComplete: boolean;
  readonly outputFiles: readonly string[];
  readonly sizeReduction: number;
  readonly percentageReduction: number;
  /** Paths of the run going on: only these rows show a spinner. */
  readonly running: readonly string[];
  /** Why files of the last intake were not listed (folders, files that vanished). */
  readonly notices: readonly string[];
}

/** What one file's job produced. */
export interface JobOutput {
  readonly path: string;
  readonly size: number;
  /** Why the original is still there although its removal was asked for. */
  readonly note?: string;
}

export interface BatchSpec<O extends CommonOptions> {
  /** The tool id: its stored options live under it + "-config". */
  readonly id: string;
  readonly defaults: O;
  /** Lower-case extensions the tool runs on; other listed files carry the unsupported tag. */
  readonly extensions: readonly string[];
  /** Runs every listed file, supported or not (the SVG tools hand all to their loader). */
  readonly runsAllFiles?: boolean;
  /** Reads what the rows show beyond name and size (a preview and the picture's size). */
  readonly describe?: (path: string) => Promise<Pick<ListedFile, 'preview' | 'width' | 'height'>>;
  /** Installs the programs a run needs; a failure ends the run with nothing processed. */
  readonly install?: (options: O) => Promise<unknown>;
  /** Runs one file; a failure's message becomes the file's failure text. */
  readonly runFile: (file: ListedFile, options: O) => Promise<JobOutput>;
  /** The usage signal of a run that wrote `outputs` files: its action type and extra fields. */
  readonly signal: (options: O, outputs: number) => Record<string, unknown>;
  /** The run is allowed at all with these options (a target chosen, a value above 0). */
  readonly canRun?: (options: O) => boolean;
  /** Called after files were listed, before an automatic start (a prefill from the pictures). */
  readonly onListed?: (tool: BatchTool<O>) => void;
  /** Called when a run starts, with the files it works on (a tool's own log line). */
  readonly onStart?: (files: readonly ListedFile[], options: O) => void;
  /** Called after a finished run (Convert Image empties itself after removal). */
  readonly afterRun?: (tool: BatchTool<O>, run: RunSummary<O>) => void;
}

/** What a finished run did. */
export interface RunSummary<O> {
  readonly options: O;
  /** The paths written, in the order the files finished. */
  readonly outputs: readonly string[];
  /** The sizes of the written files added up. */
  readonly newTotal: number;
}

const EMPTY_RUN = {
  processing: false,
  processComplete: false,
  outputFiles: [],
  sizeReduction: 0,
  percentageReduction: 0,
  running: [],
} as const;

export { extensionOf, nameOf };

/**
 * The size of a file taken in by a drop, the dialog or a request, or why it cannot be taken:
 * a folder (its files must be added themselves), something else that is no file, or a path
 * that cannot be read (it went away since).
 */
export async function statusOf(path: string): Promise<{ size: number } | { notice: string }> {
  const name = nameOf(path);
  try {
    const status = await fs.stat(path);
    if (status.isDirectory) return { notice: `${name} is a folder: add the files inside it.` };
    if (!status.isFile) return { notice: `${name} is not a file.` };
    return { size: status.size };
  } catch (failure) {
    error(`Could not read ${path}: ${getErrorMessage(failure)}`);
    return { notice: `${name} could not be read.` };
  }
}

/**
 * The reduction figures of a run, or none when there is nothing to compare: no output, or
 * inputs of no size at all (a share of nothing is no number).
 */
export function reductionOf(
  originalTotal: number,
  newTotal: number,
): { sizeReduction: number; percentageReduction: number } {
  if (newTotal <= 0 || originalTotal <= 0) return { sizeReduction: 0, percentageReduction: 0 };
  const sizeReduction = originalTotal - newTotal;
  return { sizeReduction, percentageReduction: (sizeReduction / originalTotal) * 100 };
}

export class BatchTool<O extends CommonOptions> {
  readonly state: ToolState<BatchState<O>>;

  constructor(readonly spec: BatchSpec<O>) {
    this.state = new ToolState<BatchState<O>>({
      files: [],
      options: spec.defaults,
      seenExtensions: [],
      loading: false,
      notices: [],
      ...EMPTY_RUN,
    });
  }

  get configKey(): string {
    return configKey(this.spec.id);
  }

  isSupported = (file: Pick<ListedFile, 'name'>): boolean =>
    this.spec.extensions.includes(extensionOf(file.name));

  /** The files a run works on. */
  runnable(files: readonly ListedFile[] = this.state.get().files): ListedFile[] {
    return this.spec.runsAllFiles === true ? [...files] : files.filter(this.isSupported);
  }

  /**
   * Takes files in: a finished run is cleared first (new files start a new batch), paths
   * already listed are skipped, and folders or paths that cannot be read are left out with a
   * notice. Routed files (`autoStart`) may start a run with the stored options.
   */
  async handleFiles(paths: readonly string[], autoStart = false): Promise<void> {
    if (this.state.get().processComplete) this.reset();
    this.state.set({ loading: true, notices: [] });
    const read = await Promise.all([...new Set(paths)].map((path) => this.read(path)));
    this.state.set((state) => {
      const listed = new Set(state.files.map((file) => file.path));
      const added = read.flatMap((entry) =>
        'file' in entry && !listed.has(entry.file.path) ? [entry.file] : [],
      );
      const extensions = added.map((file) => extensionOf(file.name));
      return {
        files: [...state.files, ...added],
        seenExtensions: [...new Set([...state.seenExtensions, ...extensions])],
        notices: read.flatMap((entry) => ('notice' in entry ? [entry.notice] : [])),
        loading: false,
      };
    });
    this.spec.onListed?.(this);
    try {
      await handleAutoStart((stored) => this.run(stored), autoStart, this.configKey);
    } catch (failure) {
      // Stored options that cannot be read: the files stay listed and wait for the user.
      error(`Could not start ${this.spec.id} by itself: ${getErrorMessage(failure)}`);
    }
  }

  private async read(path: string): Promise<{ file: ListedFile } | { notice: string }> {
    const status = await statusOf(path);
    if ('notice' in status) return status;
    try {
      const extras = this.spec.describe === undefined ? {} : await this.spec.describe(path);
      return {
        file: {
          name: nameOf(path),
          path,
          size: status.size,
          width: 0,
          height: 0,
          ...extras,
          completed: false,
          convertedSize: 0,
        },
      };
    } catch (failure) {
      error(`Could not read ${path}: ${getErrorMessage(failure)}`);
      return { notice: `${nameOf(path)} could not be read.` };
    }
  }

  /** Whether a run may start now with the current options. */
  canRun(state: BatchState<O> = this.state.get()): boolean {
    const { options } = state;
    return (
      !state.processing &&
      this.runnable(state.files).length > 0 &&
      options.outputFolder !== '' &&
      !(options.suffix.enabled && options.suffix.value === '') &&
      (this.spec.canRun?.(options) ?? true)
    );
  }

  /**
   * Runs every runnable file at once, with `stored` options when given (an automatic start).
   * Always ends: a failing file keeps its failure text and the others go on.
   */
  async run(stored?: unknown): Promise<void> {
    if (stored !== undefined) this.state.set({ options: withDefaults(this.spec.defaults, stored) });
    const state = this.state.get();
    const { options } = state;
    const files = this.runnable(state.files);
    if (state.processing || files.length === 0 || options.outputFolder === '') return;
    if (this.spec.canRun !== undefined && !this.spec.canRun(options)) return;
    const paths = new Set(files.map((file) => file.path));
    this.spec.onStart?.(files, options);
    // What the last intake left out is old news once the user runs the list.
    this.state.set({ processing: true, running: [...paths], notices: [] });

    const outputs: string[] = [];
    let newTotal = 0;
    // The sizes of the inputs that made an output: a failed file did not shrink to nothing.
    let doneTotal = 0;
    try {
      await this.spec.install?.(options);
      await Promise.all(
        files.map(async (file) => {
          const result = await this.runOne(file, options);
          if ('path' in result) {
            outputs.push(result.path);
            newTotal += result.size;
            doneTotal += file.size;
          }
          this.updateFile(file.path, {
            completed: true,
            ...('path' in result
              ? { convertedSize: result.size, note: result.note }
              : { convertedSize: 0, error: result.error }),
          });
          this.state.set((now) => ({
            running: now.running.filter((path) => path !== file.path),
            outputFiles: 'path' in result ? [...now.outputFiles, result.path] : now.outputFiles,
          }));
        }),
      );
    } catch (failure) {
      // The programs could not be installed: the run ends with nothing processed.
      const text = getErrorMessage(failure);
      error(`${this.spec.id}: ${text}`);
      for (const path of paths) this.updateFile(path, { completed: true, error: text });
    }

    if (outputs.length > 0) void sendSignal('VANTOREL', this.spec.signal(options, outputs.length));
    this.state.set({
      ...reductionOf(doneTotal, newTotal),
      processing: false,
      processComplete: true,
      running: [],
    });
    storeOptions(this.spec.id, options);
    this.spec.afterRun?.(this, { options, outputs, newTotal });
  }

  private async runOne(file: ListedFile, options: O): Promise<JobOutput | { error: string }> {
    try {
      // Listed a while ago: the file may have gone since.
      if (!(await fs.exists(file.path))) return { error: `${file.name} no longer exists.` };
      return await this.spec.runFile(file, options);
    } catch (failure) {
      const text = getErrorMessage(failure);
      info(`${this.spec.id} failed on ${file.path}: ${text}`);
      return { error: text };
    }
  }

  private updateFile(path: string, change: Partial<ListedFile>): void {
    this.state.set((state) => ({
      files: state.files.map((file) => (file.path === path ? { ...file, ...change } : file)),
    }));
  }

  /** Changes options; after a finished run this clears the result and keeps the list. */
  setOptions(change: Partial<O>): void {
    if (this.state.get().processComplete) this.reset(false);
    this.state.set((state) => ({ options: { ...state.options, ...change } }));
  }

  /**
   * Full reset: no files, default options. Soft reset (`complete` false): every file back to
   * not done, the list and options kept. Both clear the last result.
   */
  reset(complete = true): void {
    if (complete) {
      this.state.set({
        files: [],
        options: this.spec.defaults,
        seenExtensions: [],
        notices: [],
        ...EMPTY_RUN,
      });
      return;
    }
    this.state.set((state) => ({
      ...EMPTY_RUN,
      processing: state.processing,
      running: state.running,
      files: state.files.map(({ error: _dropped, note: _gone, ...file }) => ({
        ...file,
        completed: false,
        convertedSize: 0,
      })),
    }));
  }

  removeItem(path: string): void {
    this.state.set((state) => ({ files: state.files.filter((file) => file.path !== path) }));
  }
}
