// The one-picture tools (Flip, Rotate, Crop): one picture shown as a preview, and a Save that
// writes the edited picture through a temporary file and the engine's finishing step.
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import { getPathComponents, getTemplate, SAME_FOLDER } from '../../common/paths';
import { SUPPORTED_IMAGE_FORMATS } from '../../engine/formats';
import { checkPicture } from '../../engine/image/check';
import { plainInput } from '../../engine/image/plainInput';
import { finishOutput } from '../../engine/output/finish';
import { getOutputDir } from '../../engine/output/folders';
import { jobTempFile, newJobId, removeJobFiles } from '../../engine/output/jobFiles';
import type { ProgramName } from '../../engine/programs';
import type { RunFailure } from '../../engine/failure';
import type { ToolId } from '../panel';
import type { ListedFile } from './files';
import { commonDefaults, type CommonOptions } from './jobs';
import { describePicture } from './pictures';
import { JobRunner, type EditSpec, type RunnerState } from './runner';

export interface SinglePictureSpec<E> {
  readonly id: ToolId;
  /** The suffix of its outputs ("-flipped"). */
  readonly suffix: string;
  readonly edit: EditSpec<E>;
  /** Stores its options after a Save and may start by itself (Crop does neither). */
  readonly autoStart: boolean;
  /** Stores the options after a failed Save too (Flip does, Rotate does not). */
  readonly storesAfterFailure?: boolean;
  /** The programs a Save needs. */
  readonly programs?: readonly ProgramName[];
  /** Writes the edited picture of `input` to `temp`. */
  readonly produce: (input: string, temp: string, edit: E, signal: AbortSignal) => Promise<void>;
  /** The log line of a failed Save. */
  readonly failureText: (failure: RunFailure) => string;
  /** Logged before `failureText` when the result cannot be put in place. */
  readonly moveFailedText?: string;
}

export type SinglePictureTool<E> = JobRunner<CommonOptions, E>;

async function save<E>(
  spec: SinglePictureSpec<E>,
  file: ListedFile,
  options: CommonOptions,
  edit: E,
  signal: AbortSignal,
) {
  const jobId = newJobId();
  try {
    await checkPicture(file.path);
    const [stem, ext, name] = getPathComponents(file.path);
    const temp = await jobTempFile(jobId, name);
    await spec.produce(await plainInput(file.path, jobId), temp, edit, signal);
    const finished = await finishOutput({
      result: temp,
      destination: {
        directory: await getOutputDir(options.outputFolder, file.path),
        template: getTemplate(stem, ext, options),
      },
      originals: [file.path],
      removeOriginal: options.removeOriginal,
      signal,
    }).catch((failure: unknown) => {
      if (spec.moveFailedText !== undefined) {
        error(`${spec.moveFailedText}${getErrorMessage(failure)}`);
      }
      throw failure;
    });
    return { path: finished.path, size: finished.size, note: finished.note };
  } finally {
    await removeJobFiles(jobId);
  }
}

/** A one-picture tool on the job runner. */
export function singlePicture<E>(spec: SinglePictureSpec<E>): SinglePictureTool<E> {
  const defaults = commonDefaults(spec.suffix);
  return new JobRunner<CommonOptions, E>({
    id: spec.id,
    defaults,
    files: {
      extensions: SUPPORTED_IMAGE_FORMATS,
      one: true,
      describe: describePicture,
      subject: 'a picture',
    },
    edit: spec.edit,
    job: {
      kind: 'single',
      run: (file, options, edit, job) => save(spec, file, options, edit, job.signal),
    },
    programs: () => spec.programs ?? [],
    signal: () => ({}),
    stored: spec.autoStart ? undefined : false,
    storeAt: spec.storesAfterFailure === true ? 'end' : 'success',
    onJobFailure: (failure) => error(spec.failureText(failure)),
    afterRun(runner, run) {
      const [output] = run.outputs;
      if (output === undefined) return;
      // The picture shown is the result now: nothing of the edit is left to do to it.
      if (output.path === runner.state.get().files[0]?.path) {
        runner.state.set((state) => ({ edit: spec.edit.none, version: state.version + 1 }));
      }
      // The original went elsewhere: nothing is left to show.
      const { removeOriginal, outputFolder } = run.options;
      if (removeOriginal && outputFolder !== SAME_FOLDER && output.note === undefined) {
        runner.state.set({ files: [], options: defaults, edit: spec.edit.none });
      }
    },
  });
}

/** The address the preview loads: read anew after every Save that wrote over it. */
export function previewOf<E>(state: RunnerState<CommonOptions, E>): string | undefined {
  const preview = state.files[0]?.preview;
  if (preview === undefined) return undefined;
  // The asset scheme ignores the query; the page's image cache does not.
  return state.version === 0 ? preview : `${preview}?v=${state.version}`;
}
