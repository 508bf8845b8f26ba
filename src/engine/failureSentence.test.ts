import { describe, expect, it } from 'vitest';
import { RunFailure } from './failure';
import {
  failureDetail,
  failureSentence,
  inputProblem,
  outputProblem,
  removalReason,
  UNKNOWN_FAILURE,
} from './failureSentence';
import { runBinFailure } from './run';

const end = (code: number | null, stderr = '', signal: number | null = null) => ({
  code,
  signal,
  stderr,
});

describe('the sentence of a failed row', () => {
  it.each([
    [
      'ImageMagick cannot read the file',
      RunFailure.ofProgram('magick', 'exit', 'x', end(1, 'no decode delegate')),
      'This file is damaged or is not a picture.',
    ],
    [
      'a picture decoded with warnings',
      RunFailure.ofProgram('magick', 'output', 'x', end(0, 'Premature end')),
      'This file is damaged or is not a picture.',
    ],
    [
      'librsvg cannot read the drawing',
      RunFailure.ofProgram('rsvgConvert', 'exit', 'x', end(1)),
      'This file is damaged or is not an SVG drawing.',
    ],
    [
      'a program ended by the system',
      RunFailure.ofProgram('cwebp', 'signal', 'x', end(null, '', 9)),
      'This file needs more memory or time than a conversion may take.',
    ],
    [
      'a refused start (a validator of an internal command)',
      RunFailure.ofProgram(
        'sips',
        'start',
        'argument 2 of `sips` does not match its validator',
        end(null),
      ),
      UNKNOWN_FAILURE,
    ],
    [
      'an empty error output of run_bin',
      runBinFailure('pngquant', 'Command failed with status: exit status: 1\nStderr: '),
      'This file is damaged or is not a picture.',
    ],
    [
      'a full disk',
      RunFailure.problem('no-space', 'x'),
      'Not enough space on the disk: free some space and try again.',
    ],
    [
      'a folder that refuses files',
      RunFailure.problem('folder-denied', 'x'),
      'The output folder cannot be written: choose another folder.',
    ],
    [
      'a problem wrapped twice keeps its sentence',
      RunFailure.of(
        'Failed to convert image to png: ',
        RunFailure.step('y', RunFailure.problem('gone', 'x')),
      ),
      'This file is no longer there: it was moved or removed.',
    ],
    ["the tool's own words", RunFailure.shown('Failed to load SVG'), 'Failed to load SVG'],
    ['a thrown text of the page', RunFailure.from('TypeError: x is undefined'), UNKNOWN_FAILURE],
  ])('%s', (_, failure, sentence) => {
    expect(failureSentence(failure, 'a picture')).toBe(sentence);
  });

  it('names what the tool reads when no program says', () => {
    expect(failureSentence(RunFailure.problem('damaged', 'x'), 'an SVG drawing')).toBe(
      'This file is damaged or is not an SVG drawing.',
    );
  });
});

describe('what a file operation tells', () => {
  it.each([
    ['failed to open /o/a.png: No space left on device (os error 28)', 'no-space', 'no-space'],
    ['failed to open /o/a.png: Disk quota exceeded (os error 122)', 'no-space', 'no-space'],
    ['failed to open /o/a.png: Permission denied (os error 13)', 'folder-denied', 'unreadable'],
    ['failed to open /o/a.png: Read-only file system (os error 30)', 'folder-denied', undefined],
    ['failed to open /o/a.png: No such file or directory (os error 2)', 'folder-missing', 'gone'],
    ['failed to open /o/a.png: File name too long (os error 36)', 'name-too-long', undefined],
    ['forbidden path: /o/a.png', 'folder-denied', 'unreadable'],
    // The words alone, in any language, tell nothing.
    ['failed to open /o/a.png: No space left on device', undefined, undefined],
    ['Kein Speicherplatz mehr verfügbar', undefined, undefined],
  ])('%s', (rejection, output, input) => {
    expect(outputProblem(rejection)).toBe(output);
    expect(inputProblem(rejection)).toBe(input);
  });

  it.each([
    ['Operation not permitted (os error 1)', ': it or its folder is protected against changes.'],
    ['No such file or directory (os error 2)', ': it was moved or removed meanwhile.'],
    ['forbidden path: /x', ': its folder is out of reach.'],
    ['Input/output error (os error 5)', '.'],
  ])('an original that stays after %s', (rejection, reason) => {
    expect(removalReason(rejection)).toBe(reason);
  });
});

describe('the detail of a failed row', () => {
  const places = [
    ['/home/ada/Pictures/holiday 1.jpg', '<input>'],
    ['/home/ada/Pictures', '<folder>'],
    ['/tmp/vantorel-1000', '<temp>'],
    ['/home/ada', '~'],
  ] as const;

  it.each([
    [
      "a program's error output",
      RunFailure.ofProgram(
        'magick',
        'exit',
        'x',
        end(1, "convert: Not a JPEG file `/home/ada/Pictures/holiday 1.jpg' @ error/jpeg.c\n"),
      ),
      "magick: convert: Not a JPEG file `<input>' @ error/jpeg.c",
    ],
    [
      'a temporary path',
      RunFailure.ofProgram(
        'cwebp',
        'exit',
        'x',
        end(1, 'cannot open /tmp/vantorel-1000/ab-out.webp'),
      ),
      'cwebp: cannot open <temp>/ab-out.webp',
    ],
    [
      'an exit without words',
      RunFailure.ofProgram('pngquant', 'exit', 'x', end(1)),
      'pngquant ended with exit code 1.',
    ],
    [
      "the page's address of a file",
      RunFailure.from('could not load the image vtlasset://localhost/%2Fhome%2Fada%2Fa.svg'),
      'could not load the image <file>',
    ],
    [
      'a file service text',
      RunFailure.problem(
        'no-space',
        'failed to write /home/ada/Documents/a.png: No space left on device (os error 28)',
      ),
      'failed to write ~/Documents/a.png: No space left on device (os error 28)',
    ],
  ])('%s', (_, failure, detail) => {
    expect(failureDetail(failure, places)).toBe(detail);
  });
});
