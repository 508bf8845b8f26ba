import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DownloadTool } from './downloadTool';

/** A question whose answer the test gives when it wants. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (cause: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const tool = () =>
  new DownloadTool<{ outputFolder: string; quality: string }, string>({
    id: 'youtube-download',
    defaults: { outputFolder: 'Downloads', quality: '' },
    programs: [],
    start: () => Promise.reject(new Error('no downloads here')),
    onLoaded: (known, runner) => runner.setOptions({ quality: `for ${known}` }),
  });

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});

describe('what a download tool knows of its address', () => {
  it('applies only the answer to the newest question, whatever order they come in', async () => {
    const subject = tool();
    const first = deferred<string>();
    const second = deferred<string>();
    const loads = [
      subject.load('https://a', () => first.promise),
      subject.load('https://ab', () => second.promise),
    ];
    second.resolve('ab');
    await loads[1];
    expect(subject.info.get()).toMatchObject({ loaded: 'ab', loading: false });
    first.resolve('a');
    await loads[0];
    expect(subject.info.get().loaded).toBe('ab');
    expect(subject.runner.state.get().options.quality).toBe('for ab');
  });

  it('keeps loading until the newest answers, and keeps what it knew on a failure', async () => {
    const subject = tool();
    await subject.load('https://a', async () => 'a');
    const late = deferred<string>();
    const failing = deferred<string>();
    const loads = [
      subject.load('https://b', () => late.promise),
      subject.load(
        'https://c',
        () => failing.promise,
        (cause) => `Error loading video info: ${cause}`,
      ),
    ];
    late.resolve('b');
    await loads[0];
    expect(subject.info.get()).toMatchObject({ loaded: 'a', loading: true });
    failing.reject(new Error('Failed to fetch the image'));
    await loads[1];
    expect(subject.info.get()).toMatchObject({
      loaded: 'a',
      loading: false,
      failure: 'Error loading video info: Failed to fetch the image',
    });
    // An answer that says nothing leaves what is known.
    await subject.load('https://d', async () => undefined);
    expect(subject.info.get()).toMatchObject({ loaded: 'a', failure: undefined });
  });

  it('empties the address and the options on a reset, and has the folders start again', () => {
    const subject = tool();
    subject.setAddress('https://a');
    subject.runner.setOptions({ outputFolder: '/home/u/Clips' });
    subject.reset();
    expect(subject.runner.state.get()).toMatchObject({
      address: '',
      options: { outputFolder: 'Downloads', quality: '' },
    });
    expect(subject.info.get().resets).toBe(1);
  });
});
