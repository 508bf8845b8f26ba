/// <reference types="node" />
// Test support for the engine: a program whose files live in a scratch folder on disk and
// whose tool runs are scripted by the test (what each run writes, prints and how it ends).
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { childEventName, type commands } from '../../framework';
import { installDiskFs, type DiskFsOptions } from '../../framework/testing/diskFs';
import { installFakeProgram, type FakeProgram } from '../../common/testServices';

export interface SpawnedTool {
  readonly program: string;
  readonly args: string[];
  readonly pid: number;
  /** The name the page gave the run, by which `cancel_run` reaches it. */
  readonly runId?: string;
  stderr(piece: string): void;
  stdout(piece: string): void;
  /** Output that was no UTF-8, as the native side reports it. */
  error(text: string): void;
  close(code: number | null, signal?: number | null): void;
}

export interface EngineProgram extends FakeProgram {
  readonly root: string;
  readonly temp: string;
  readonly home: string;
  /** The user's trash, where originals removed on request go. */
  readonly trash: string;
  readonly spawned: SpawnedTool[];
  readonly killed: number[];
  /** While true, spawns wait for their turn (the native queue) until `admit` starts them. */
  holdSpawns: boolean;
  /** Starts the spawns that wait (the first `count` of them); answers how many started. */
  admit(count?: number): number;
  /** How many spawns wait for their turn. */
  pending(): number;
  /** Answers for `execute` of named programs, by program name. */
  executes: Map<
    string,
    (args: string[]) => { code: number | null; stdout?: string; stderr?: string }
  >;
  /** Answers for run_bin, by the program's file name. */
  runBins: Map<string, (args: string[]) => [string, string]>;
  /** What the picture header reader says of a path; a file it does not know is no picture. */
  pictures: Map<string, commands.PictureInfoAnswer>;
  readonly cleanup: () => void;
}

export function installEngineProgram(options: DiskFsOptions = {}): EngineProgram {
  const program = installFakeProgram({});
  const root = mkdtempSync(join(tmpdir(), 'engine-'));
  const temp = join(root, 'tmp');
  const home = join(root, 'home');
  const appData = join(root, 'appdata');
  for (const folder of [temp, home, appData]) mkdirSync(folder, { recursive: true });
  const trash = join(root, 'Trash');
  installDiskFs(program.fw, { trash, ...options });
  const folders: Record<number, string> = { 12: temp, 14: appData, 18: home, 6: home, 7: home };
  program.fw.handle(
    'plugin:path|resolve_directory',
    ({ directory }) => folders[Number(directory)] ?? home,
  );
  program.fw.handle('get_system_architecture', () => 'x86_64');

  const spawned: SpawnedTool[] = [];
  const killed: number[] = [];
  let nextPid = 4000;
  const waiting: { runId?: string; start: () => void; withdraw: () => void }[] = [];
  program.fw.handle('plugin:shell|spawn', ({ program: name, args, onEvent, options }) => {
    const channel = String(onEvent);
    const runId = (options as { runId?: string } | undefined)?.runId;
    const deliver = (kind: string, data: unknown) =>
      program.fw.deliver(childEventName(channel), { channel, kind, data });
    const start = () => {
      const pid = nextPid++;
      spawned.push({
        program: String(name),
        args: args as string[],
        pid,
        runId,
        stderr: (piece) => deliver('stderr', piece),
        stdout: (piece) => deliver('stdout', piece),
        error: (text) => deliver('error', text),
        close: (code, signal = null) => deliver('terminated', { code, signal }),
      });
      return pid;
    };
    if (!engine.holdSpawns) return start();
    return new Promise<number>((resolve, reject) => {
      waiting.push({
        runId,
        start: () => resolve(start()),
        withdraw: () => reject('the run was cancelled before it started'),
      });
    });
  });
  const end = (tool: SpawnedTool | undefined): boolean => {
    if (tool === undefined || killed.includes(tool.pid)) return false;
    killed.push(tool.pid);
    tool.close(null, 9);
    return true;
  };
  program.fw.handle('plugin:shell|kill', ({ pid }) => {
    end(spawned.find((tool) => tool.pid === Number(pid)));
    return null;
  });
  program.fw.handle('cancel_run', ({ runId }) => {
    const held = waiting.findIndex((entry) => entry.runId === runId);
    if (held >= 0) {
      const [entry] = waiting.splice(held, 1);
      entry?.withdraw();
      return true;
    }
    return end(spawned.find((tool) => tool.runId === runId));
  });
  const engine: EngineProgram = {
    ...program,
    root,
    temp,
    home,
    trash,
    spawned,
    killed,
    holdSpawns: false,
    pending: () => waiting.length,
    admit(count = Number.POSITIVE_INFINITY) {
      const starts = waiting.splice(0, Math.min(count, waiting.length));
      for (const entry of starts) entry.start();
      return starts.length;
    },
    executes: new Map(),
    runBins: new Map(),
    pictures: new Map(),
    cleanup: () => rmSync(root, { recursive: true, force: true }),
  };
  program.fw.handle('plugin:shell|execute', ({ program: name, args }) => {
    const answer = engine.executes.get(String(name));
    if (answer === undefined) throw `program ${String(name)} is not allowed`;
    const { code, stdout = '', stderr = '' } = answer(args as string[]);
    return { code, signal: null, stdout, stderr };
  });
  program.fw.handle(
    'read_picture_info',
    ({ path }) =>
      engine.pictures.get(String(path)) ?? {
        ok: false,
        kind: 'unsupported',
        message: 'The file is not a picture in a format that can be read.',
      },
  );
  program.fw.handle('run_bin', ({ bin, args }) => {
    const name = String(bin).slice(String(bin).lastIndexOf('/') + 1);
    const answer = engine.runBins.get(name);
    if (answer === undefined)
      throw `Failed to execute process: No such file or directory (os error 2)`;
    return answer(args as string[]);
  });
  return engine;
}
