// The one-image tools (Flip, Rotate, Crop): one picture shown as a preview, a Save that writes
// a new file through a temporary one, and the frame's resets, stored options and signal.
import { jobTempFile, newJobId, removeJobFiles } from '../../../engine/output/jobFiles';
import { extensionOf, nameOf, statusOf, type CommonOptions } from '../../../common/batchTool';
import { handleAutoStart } from '../../../common/autoStart';
import { getErrorMessage } from '../../../common/errors';
import { error, info } from '../../../common/log';
import { getPathComponents, getTemplate, SAME_FOLDER } from '../../../common/paths';
import { sendSignal } from '../../../common/signals';
import { configKey, storeOptions, withDefaults } from '../../../common/storedOptions';
import { ToolState } from '../../../common/toolState';
import { convertFileSrc, fs } from '../../../framework';
import { getOutputDir } from '../../../engine/output';
import { finishOutput } from '../../../engine/output/finish';
import { IMAGE_EXTENSIONS } from './imageBatch';

export interface SingleState<O extends CommonOptions, E> {
  readonly file?: string;
  readonly options: O;
  /** What the tool itself keeps: the mirrors, the rotation, the crop box. */
  readonly edit: E;
  readonly processing: boolean;
  readonly processComplete: boolean;
  readonly outputFile?: string;
  /** Why the last Save failed, shown under the button. */
  readonly failure?: string;
  /** Why the last Save kept the original although its removal was asked for. */
  readonly note?: string;
  /** Counts the Saves that wrote over the shown file, so its preview is read anew. */
  readonly version: number;
  /** Why the last intake showed nothing new. */
  readonly notice?: IntakeNotice;
}

/** A folder, a path that cannot be read, or a file of a kind the tool does not open. */
export interface IntakeNotice {
  readonly text: string;
  /** The extension of a file of another kind, shown in its red tag before `text`. */
  readonly unsupported?: string;
}

/** Why `path` cannot be shown, or nothing when it is a picture of a kind the tools open. */
async function noticeFor(path: string): Promise<IntakeNotice | undefined> {
  const status = await statusOf(path);
  if ('notice' in status) return { text: status.notice };
  const ext = extensionOf(nameOf(path));
  return IMAGE_EXTENSIONS.includes(ext) ? undefined : { text: nameOf(path), unsupported: ext };
}

export interface SingleSpec<O extends CommonOptions, E> {
  readonly id: string;
  readonly defaults: O;
  readonly noEdit: E;
  /** Stores options after a Save and may start by itself (Crop does neither). */
  readonly autoStart: boolean;
  /** Stores the options after a failed Save too (Flip does, Rotate does not). */
  readonly storesAfterFailure?: boolean;
  readonly actionType: string;
  /** Whether there is anything to save. */
  readonly hasWork: (edit: E) => boolean;
  /** The edit a preset id asks for, given the current one; none for the plain tool id. */
  readonly preset?: (action: string, edit: E) => E;
  /** Writes the edited picture of `input` to `temp`; fails with the tool's log text. */
  readonly produce: (input: string, temp: string, edit: E) => Promise<void>;
  /** The log line of a failed Save: `failure` is what `produce` or a step threw. */
  readonly failureText: (failure: unknown) => string;
  /** Logged before `failureText` when putting the result in place fails. */
  readonly moveFailedText?: string;
  /** Logged when Save is asked for with no picture. */
  readonly noFileText?: string;
}

export class SingleImageTool<O extends CommonOptions, E> {
  readonly state: ToolState<SingleState<O, E>>;

  constructor(readonly spec: SingleSpec<O, E>) {
    this.state = new ToolState<SingleState<O, E>>({
      options: spec.defaults,
      edit: spec.noEdit,
      processing: false,
      processComplete: false,
      version: 0,
    });
  }

  preview(): string | undefined {
    const { file, version } = this.state.get();
    if (file === undefined) return undefined;
    // The asset scheme ignores the query; the page's image cache does not.
    return version === 0 ? convertFileSrc(file) : `${convertFileSrc(file)}?v=${version}`;
  }

  /**
   * Takes the first path; a preset id sets its edit. Routed files may save at once. A first
   * path that is no picture of ours is not shown: the notice says why, the shown one stays.
   */
  async handleFiles(paths: readonly string[], autoStart = false, action?: string): Promise<void> {
    const [first] = paths;
    if (first === undefined) return;
    const notice = await noticeFor(first);
    if (notice !== undefined) {
      this.state.set({ notice });
      return;
    }
    if (this.state.get().processComplete) this.reset();
    this.state.set((state) => ({
      file: first,
      failure: undefined,
      notice: undefined,
      edit:
        action === undefined || this.spec.preset === undefined
          ? state.edit
          : this.spec.preset(action, state.edit),
    }));
    if (!this.spec.autoStart) return;
    try {
      await handleAutoStart((stored) => this.save(stored), autoStart, configKey(this.spec.id));
    } catch (failure) {
      error(`Could not start ${this.spec.id} by itself: ${getErrorMessage(failure)}`);
    }
  }

  canSave(state: SingleState<O, E> = this.state.get()): boolean {
    const { suffix } = state.options;
    return (
      state.file !== undefined &&
      !state.processing &&
      this.spec.hasWork(state.edit) &&
      !(suffix.enabled && suffix.value === '')
    );
  }

  /** Writes the edited picture under a new name; a failure leaves everything as it was. */
  async save(stored?: unknown): Promise<void> {
    if (stored !== undefined) this.state.set({ options: withDefaults(this.spec.defaults, stored) });
    const state = this.state.get();
    const input = state.file;
    if (input === undefined && this.spec.noFileText !== undefined) info(this.spec.noFileText);
    if (input === undefined || !this.canSave(state)) return;
    const { options } = state;
    this.state.set({ processing: true, processComplete: false, failure: undefined });
    const jobId = newJobId();
    try {
      if (!(await fs.exists(input))) throw new Error(`${nameOf(input)} no longer exists.`);
      const [stem, ext, name] = getPathComponents(input);
      const temp = await jobTempFile(jobId, name);
      await this.spec.produce(input, temp, state.edit);
      const placed = await this.placing(async () =>
        finishOutput({
          result: temp,
          destination: {
            directory: await getOutputDir(options.outputFolder, input),
            template: getTemplate(stem, ext, options),
          },
          originals: [input],
          removeOriginal: options.removeOriginal,
        }),
      );
      void sendSignal('VANTOREL', { actionType: this.spec.actionType });
      this.state.set({
        processing: false,
        processComplete: true,
        outputFile: placed.path,
        note: placed.note,
      });
      // The picture shown is the result now: nothing of the edit is left to do to it.
      if (placed.path === input) {
        this.state.set((now) => ({ edit: this.spec.noEdit, version: now.version + 1 }));
      }
      // The original went elsewhere: nothing is left to show.
      if (
        options.removeOriginal &&
        options.outputFolder !== SAME_FOLDER &&
        placed.note === undefined
      ) {
        this.state.set({ file: undefined, options: this.spec.defaults, edit: this.spec.noEdit });
      }
      if (this.spec.autoStart) storeOptions(this.spec.id, options);
    } catch (failure) {
      error(this.spec.failureText(failure));
      this.state.set({ processing: false, failure: getErrorMessage(failure) });
      if (this.spec.autoStart && this.spec.storesAfterFailure === true) {
        storeOptions(this.spec.id, options);
      }
    } finally {
      await removeJobFiles(jobId);
    }
  }

  /** Puts the result in place; a failure is logged with the tool's text for it. */
  private async placing<T>(run: () => Promise<T>): Promise<T> {
    try {
      return await run();
    } catch (failure) {
      const text = this.spec.moveFailedText;
      if (text !== undefined) error(`${text}${getErrorMessage(failure)}`);
      throw failure;
    }
  }

  /** A change of the edit; after a finished Save it clears the result first. */
  setEdit(edit: E | ((current: E) => E)): void {
    if (this.state.get().processComplete) this.reset(false);
    this.state.set((state) => ({
      edit: typeof edit === 'function' ? (edit as (current: E) => E)(state.edit) : edit,
    }));
  }

  setOptions(change: Partial<O>): void {
    if (this.state.get().processComplete) this.reset(false);
    this.state.set((state) => ({ options: { ...state.options, ...change } }));
  }

  /** Full reset: no picture, default options and edit. Soft: only the last result goes. */
  reset(complete = true): void {
    this.state.set({
      processComplete: false,
      outputFile: undefined,
      failure: undefined,
      note: undefined,
    });
    if (complete) {
      this.state.set({
        file: undefined,
        notice: undefined,
        options: this.spec.defaults,
        edit: this.spec.noEdit,
        processing: false,
      });
    }
  }

  /** "Remove": drops the picture, keeps the options. */
  remove(): void {
    this.state.set({
      file: undefined,
      notice: undefined,
      processComplete: false,
      outputFile: undefined,
      failure: undefined,
      note: undefined,
    });
  }
}
