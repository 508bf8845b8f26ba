import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_SETTINGS } from '../../common/settings';
import { store } from '../../common/store';
import { installFakeProgram, settle, type FakeProgram } from '../../common/testServices';
import { RunFailure } from '../../engine/failure';
import type { ListedFile } from './files';
import { commonDefaults, type CommonOptions, type JobContext, type JobKind } from './jobs';
import { JobRunner, type ToolSpec } from './runner';

/** Each step of a test may wait this long on a busy machine. */
const WAIT = 5000;

const signals = vi.hoisted(() => ({ sent: [] as Record<string, unknown>[] }));
vi.mock('../../common/signals', () => ({
  toActionType: (id: string) => id.replaceAll('-', '_').toUpperCase(),
  sendSignal: async (_name: string, payload: Record<string, unknown>) => {
    signals.sent.push(payload);
  },
}));

interface Options extends CommonOptions {
  readonly password: string;
}
const DEFAULTS: Options = { ...commonDefaults('-done'), password: '' };

let fake: FakeProgram;
let storage: Map<string, string>;
let installs: string[];
const DISK = new Map([
  ['/p/a.pdf', 1000],
  ['/p/b.pdf', 3000],
  ['/p/c.pdf', 500],
]);

beforeEach(async () => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  signals.sent.length = 0;
  storage = new Map();
  installs = [];
  vi.stubGlobal('localStorage', {
    getItem: (key: string) => storage.get(key) ?? null,
    setItem: (key: string, value: string) => void storage.set(key, value),
  });
  fake = installFakeProgram({ settings: { ...DEFAULT_SETTINGS, enableAutoStart: true } });
  fake.fw.handle('plugin:fs|stat', ({ path }) => {
    const size = DISK.get(String(path));
    if (size === undefined) throw 'No such file or directory (os error 2)';
    return { isFile: true, isDirectory: false, size };
  });
  fake.fw.handle('plugin:fs|exists', ({ path }) => {
    const archive = /\/lib\/([^/]+)$/.exec(String(path))?.[1];
    if (archive !== undefined) installs.push(archive);
    return archive !== undefined || DISK.has(String(path));
  });
  fake.fw.handle('plugin:path|resolve_directory', () => '/data');
  await store.loadStore();
});

const out = (path: string, size = 10) => ({ path, size });

function runner<E = undefined>(
  job: JobKind<Options, E>,
  extra: Partial<ToolSpec<Options, E>> = {},
) {
  return new JobRunner<Options, E>({
    id: 'pdf-merge',
    defaults: DEFAULTS,
    files: { extensions: ['pdf'] },
    programs: () => ['gs'],
    job,
    ...extra,
  });
}

const rows = (
  tool: JobRunner<Options, never> | JobRunner<Options, undefined> | JobRunner<Options, number>,
) => tool.state.get().files.map((file) => [file.name, file.completed, file.output ?? null]);

describe('each kind of job on the one life cycle', () => {
  it.each([
    {
      kind: 'per-file: one job per file, an output each',
      job: {
        kind: 'per-file',
        run: async (file: ListedFile) => out(`${file.path}.out`),
      } as JobKind<Options>,
      outputs: ['/p/a.pdf.out', '/p/b.pdf.out'],
      marked: [
        ['a.pdf', true, '/p/a.pdf.out'],
        ['b.pdf', true, '/p/b.pdf.out'],
      ],
    },
    {
      kind: 'one-to-many: several outputs of one file',
      job: {
        kind: 'one-to-many',
        run: async (file: ListedFile) => [out(`${file.path}-1`), out(`${file.path}-2`)],
      } as JobKind<Options>,
      outputs: ['/p/a.pdf-1', '/p/a.pdf-2', '/p/b.pdf-1', '/p/b.pdf-2'],
      marked: [
        ['a.pdf', true, '/p/a.pdf-1'],
        ['b.pdf', true, '/p/b.pdf-1'],
      ],
    },
    {
      kind: 'many-to-one: one job for all the files',
      job: {
        kind: 'many-to-one',
        run: async (files: readonly ListedFile[]) =>
          out(`/p/${files.map((file) => file.name).join('+')}`),
      } as JobKind<Options>,
      outputs: ['/p/a.pdf+b.pdf'],
      marked: [
        ['a.pdf', true, '/p/a.pdf+b.pdf'],
        ['b.pdf', true, '/p/a.pdf+b.pdf'],
      ],
    },
    {
      kind: 'plan: the plan shown, each entry its own job',
      job: {
        kind: 'plan',
        plan: (files: readonly ListedFile[]) =>
          files.map((file, index) => ({ path: file.path, target: `/p/${index}-${file.name}` })),
        apply: (plan: readonly { target: string }[]) =>
          plan.map(async (entry) => out(entry.target)),
      } as JobKind<Options>,
      outputs: ['/p/0-a.pdf', '/p/1-b.pdf'],
      marked: [
        ['a.pdf', true, '/p/0-a.pdf'],
        ['b.pdf', true, '/p/1-b.pdf'],
      ],
    },
  ])('$kind', async ({ job, outputs, marked }) => {
    const tool = runner(job);
    await tool.handleFiles(['/p/a.pdf', '/p/b.pdf']);
    await tool.run();
    const state = tool.state.get();
    expect([...state.outputFiles].sort()).toEqual(outputs);
    expect(rows(tool)).toEqual(marked);
    expect([state.processing, state.processComplete]).toEqual([false, true]);
    // Installed once, signalled once, with the action type of the tool's id.
    expect(installs).toEqual(['gs']);
    expect(signals.sent).toEqual([{ actionType: 'PDF_MERGE', fileCount: outputs.length }]);
  });

  it('address: no files, one job for the address given, its progress on the tool', async () => {
    const seen: number[] = [];
    const run = vi.fn(async (address: string, _options: unknown, job: JobContext) => {
      job.progress(40);
      seen.push(tool.state.get().progress);
      return out(`/d/${address.length}.mp4`);
    });
    const tool = new JobRunner<{ outputFolder: string }>({
      id: 'other-download',
      defaults: { outputFolder: 'Downloads' },
      job: { kind: 'address', run },
    });
    await tool.handleFiles(['/p/a.pdf']);
    expect(tool.canRun()).toBe(false);
    tool.setAddress('http://127.0.0.1/v');
    await tool.run();
    expect(run.mock.calls[0]?.[0]).toBe('http://127.0.0.1/v');
    expect(tool.state.get()).toMatchObject({ files: [], outputFiles: ['/d/18.mp4'], progress: 0 });
    expect(seen).toEqual([40]);
    expect(signals.sent).toEqual([{ actionType: 'DOWNLOAD_VIDEO', fileCount: 1 }]);
  });

  it('single: one file with an edit, a new file replacing the shown one', async () => {
    const run = vi.fn(async (file: ListedFile, _options: Options, turn: number) =>
      out(`${file.path}-${turn}`),
    );
    const tool = runner<number>(
      { kind: 'single', run },
      {
        id: 'image-rotate',
        files: { extensions: ['pdf'], one: true },
        edit: { none: 0, hasWork: (turn) => turn !== 0, preset: (_, turn) => turn + 90 },
        signal: () => ({}),
      },
    );
    await tool.handleFiles(['/p/a.pdf', '/p/b.pdf'], false, 'image-rotate-90-cw');
    await tool.handleFiles(['/p/c.pdf']);
    expect(tool.canRun()).toBe(true);
    await tool.run();
    expect(run.mock.calls.map(([file, , turn]) => [file.name, turn])).toEqual([['c.pdf', 90]]);
    expect(tool.state.get().outputFiles).toEqual(['/p/c.pdf-90']);
    expect(signals.sent).toEqual([{ actionType: 'IMAGE_ROTATE' }]);
  });

  it('a plan is applied as it was last shown, and its outputs can be listed in its place', async () => {
    let draw = 0;
    const tool = runner({
      kind: 'plan',
      plan: (files) => files.map((file) => ({ path: file.path, target: `/p/r${(draw += 1)}.pdf` })),
      apply: (plan) => plan.map(async (entry) => out(entry.target)),
    });
    await tool.handleFiles(['/p/a.pdf']);
    const shown = tool.state.get().plan;
    await tool.run();
    expect(tool.state.get().outputFiles).toEqual([shown[0]?.target]);
    tool.adoptOutputs();
    expect(tool.state.get().files.map((file) => [file.path, file.name, file.completed])).toEqual([
      [shown[0]?.target, shown[0]?.target.slice(3), false],
    ]);
  });
});

describe('failures', () => {
  it.each([
    ['per-file: the failed file alone, the run complete', 'per-file', true, [true, true], 'x'],
    [
      'many-to-one: nothing marked, the tool ready again',
      'many-to-one',
      false,
      [false, false],
      'x',
    ],
  ] as const)('%s', async (_, kind, complete, completed, failure) => {
    const fail = async () => {
      throw RunFailure.shown(failure);
    };
    const job =
      kind === 'per-file'
        ? ({
            kind,
            run: async (file: ListedFile) => (file.name === 'a.pdf' ? fail() : out('/p/b.out')),
          } as JobKind<Options>)
        : ({ kind, run: fail } as JobKind<Options>);
    const tool = runner(job);
    await tool.handleFiles(['/p/a.pdf', '/p/b.pdf']);
    await tool.run();
    const state = tool.state.get();
    expect(state.processComplete).toBe(complete);
    expect(state.files.map((file) => file.completed)).toEqual(completed);
    if (kind === 'per-file') expect(state.files[0]?.error).toBe(failure);
    else expect(state.failure).toBe(failure);
  });
});

/** A job whose end the test decides: it ends as the engine does on a stop. */
function controlled() {
  const ends = new Map<string, (path: string) => void>();
  const contexts = new Map<string, JobContext>();
  const run = (file: ListedFile, _options: Options, job: JobContext) =>
    new Promise<{ path: string; size: number }>((resolve, reject) => {
      contexts.set(file.path, job);
      ends.set(file.path, (path) => resolve(out(path)));
      job.signal.addEventListener('abort', () => reject(RunFailure.cancelled()));
    });
  return { run, ends, contexts };
}

describe('a run with progress and stops', () => {
  it('reports progress per row, stops one row while the others go on', async () => {
    const jobs = controlled();
    const tool = runner({ kind: 'per-file', run: jobs.run }, { storeAt: 'start' });
    await tool.handleFiles(['/p/a.pdf', '/p/b.pdf']);
    const running = tool.run();
    await vi.waitFor(() => expect(jobs.contexts.size).toBe(2), WAIT);
    // Options are stored as the run starts.
    expect(storage.has('pdf-merge-config')).toBe(true);
    jobs.contexts.get('/p/a.pdf')?.progress(40, 400);
    expect(tool.state.get().files[0]).toMatchObject({ progress: 40, convertedSize: 400 });
    tool.stop('/p/a.pdf');
    jobs.ends.get('/p/b.pdf')?.('/p/b.out');
    await running;
    expect(
      tool.state.get().files.map((file) => [file.canceled, file.completed, file.progress]),
    ).toEqual([
      [true, true, 0],
      [false, true, 100],
    ]);
    expect(signals.sent).toEqual([{ actionType: 'PDF_MERGE', fileCount: 1 }]);
  });

  it('leaves its running state at once on "Cancel"; "Try again" is a new run the old ends do not touch', async () => {
    const jobs = controlled();
    let late: (() => void) | undefined;
    const tool = runner({
      kind: 'per-file',
      run: (file, options, job) => {
        if (late === undefined) {
          // The first run's job ignores the stop and ends late, with a result.
          return new Promise((resolve) => {
            late = () => resolve(out('/p/stale.out'));
          });
        }
        return jobs.run(file, options, job);
      },
    });
    await tool.handleFiles(['/p/a.pdf']);
    const first = tool.run();
    await vi.waitFor(() => expect(late).toBeDefined(), WAIT);
    tool.stopAll();
    expect(tool.state.get().processing).toBe(false);
    const second = tool.retry();
    await vi.waitFor(() => expect(jobs.contexts.size).toBe(1), WAIT);
    late?.();
    await first;
    expect(tool.state.get()).toMatchObject({ processing: true, outputFiles: [] });
    jobs.ends.get('/p/a.pdf')?.('/p/fresh.out');
    await second;
    expect(tool.state.get().outputFiles).toEqual(['/p/fresh.out']);
    expect(tool.state.get().runId).toBe(2);
  });

  it('keeps files routed while a run goes and runs them after it, with the stored options', async () => {
    const jobs = controlled();
    const tool = runner({ kind: 'per-file', run: jobs.run });
    await tool.handleFiles(['/p/a.pdf']);
    const running = tool.run();
    await vi.waitFor(() => expect(jobs.contexts.size).toBe(1), WAIT);
    await tool.handleFiles(['/p/c.pdf'], true);
    expect(tool.state.get().files.map((file) => file.name)).toEqual(['a.pdf']);
    jobs.ends.get('/p/a.pdf')?.('/p/a.out');
    await running;
    await vi.waitFor(() => expect(jobs.contexts.has('/p/c.pdf')).toBe(true), WAIT);
    expect(tool.state.get().files.map((file) => file.name)).toEqual(['c.pdf']);
    jobs.ends.get('/p/c.pdf')?.('/p/c.out');
    await settle();
    expect(tool.state.get().outputFiles).toEqual(['/p/c.out']);
  });
});

describe('stored options', () => {
  it('keep out what the tool filters, and a tool that stores none never starts by itself', async () => {
    const tool = runner(
      { kind: 'per-file', run: async () => out('/p/x') },
      { stored: ({ password: _secret, ...kept }) => kept },
    );
    await tool.handleFiles(['/p/a.pdf']);
    tool.setOptions({ password: 'open sesame' });
    await tool.run();
    expect(storage.get('pdf-merge-config')).not.toContain('open sesame');
    expect(JSON.parse(storage.get('pdf-merge-config') ?? '')).toEqual({
      suffix: DEFAULTS.suffix,
      outputFolder: 'Same folder',
      removeOriginal: false,
    });

    const run = vi.fn(async () => out('/p/y'));
    const quiet = runner({ kind: 'per-file', run }, { stored: false });
    await quiet.handleFiles(['/p/b.pdf'], true);
    expect(run).not.toHaveBeenCalled();
  });
});
