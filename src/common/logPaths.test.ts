import { describe, expect, it, vi } from 'vitest';
import { hideFromLog, loggedPath, withoutPaths } from './logPaths';

describe('loggedPath', () => {
  it.each([
    ['/home/ann/Holiday/beach.JPG', '<file>.JPG'],
    ['/media/ann/STICK/scan.2024.pdf', '<file>.pdf'],
    ['/tmp/notes', '<file>'],
    // Too long to be a kind of file: it is part of the name.
    ['/home/ann/a.holiday picture', '<file>'],
    ['/home/ann/.hidden', '<file>'],
  ])('%s reads %s', (path, logged) => {
    expect(loggedPath(path)).toBe(logged);
  });
});

describe('withoutPaths', () => {
  const places = {
    files: ['/home/ann/My Photos/beach day.png', '/media/ann/STICK/scan.pdf'],
    folders: ['/home/ann/Out', '/tmp'],
  };
  it.each([
    [
      'Moving /tmp/x1-beach day.png to /home/ann/Out/beach day-converted.jpg',
      'Moving <file>.png to <file>.jpg',
    ],
    [
      'Input file: /home/ann/My Photos/beach day.png, Target format: jpg',
      'Input file: <file>.png, Target format: jpg',
    ],
    // A program's words quote the paths it was given, and files beside them.
    [
      "magick: unable to open image '/home/ann/My Photos/beach day(1).png': No such file",
      "magick: unable to open image '<file>.png': No such file",
    ],
    ['gs: /media/ann/STICK/scan.pdf: damaged', 'gs: <file>.pdf: damaged'],
    ['cannot write /home/ann/Out: Permission denied', 'cannot write <folder>: Permission denied'],
    ['Converting beach day.png to jpg...', 'Converting <file>.png to jpg...'],
    ['cannot open /home/ann/Out/sub/page-1.pdf', 'cannot open <file>.pdf'],
    // Other places stay as they are: the tool library, addresses, numbers.
    [
      'Executing conversion: /opt/lib/magick -colorspace sRGB 1/2',
      'Executing conversion: /opt/lib/magick -colorspace sRGB 1/2',
    ],
    ['Fetching https://example.org/tmp/a.png', 'Fetching https://example.org/tmp/a.png'],
  ])('%s', (text, cleared) => {
    expect(withoutPaths(text, places)).toBe(cleared);
  });
});

describe('the log', () => {
  it('shows no file the page named as the user’s, in any line', async () => {
    const { info } = await import('./log');
    const seen = vi.spyOn(console, 'info').mockImplementation(() => undefined);
    hideFromLog({ files: ['/srv/share/ann/receipt.heic'], folders: ['/srv/out'] });
    info('Could not read /srv/share/ann/receipt.heic; writing /srv/out/receipt-converted.png');
    expect(seen).toHaveBeenCalledWith('Could not read <file>.heic; writing <file>.png');
  });
});
