// The tool library: the external programs, installed on demand from digest-checked archives
// into the folder `lib` of the application-data folder, one folder per archive. The archives
// come from the installation's content server, or from the program itself (which serves the
// archives it ships under its own page origin); both take the same road: fetch, digest check,
// temporary file, then the native unpack, which puts the folder in place whole.
import { commands, fs, path } from '../../framework';
import { getErrorMessage } from '../../common/errors';
import { randomId } from '../../common/ids';
import { error, info } from '../../common/log';
import { libraryDigest, serviceSetting } from '../../common/serviceSettings';
import { getTempFile } from '../../common/tempFiles';

/** The folder of the tool library inside the application-data folder. */
const LIBRARY = 'lib';

/** Installs under way in this page, by archive name. */
const installing = new Map<string, Promise<void>>();

/**
 * The absolute path of `relative` in the tool library: an archive's folder ("ffmpeg") or a
 * program inside it ("ffmpeg/ffprobe").
 */
export async function libraryPath(relative: string): Promise<string> {
  const appData = await path.appDataDir();
  return `${appData.replace(/\/$/, '')}/${LIBRARY}/${relative}`;
}

/**
 * Makes sure the archive `name` is installed; with `override`, installs it afresh. Resolves
 * once it is installed (at once when it is present and `override` is not set) and rejects with
 * the failure of the step that failed.
 *
 * A call for an archive whose install is under way in this page joins that install, so one
 * archive is fetched and unpacked once however many callers want it at the same moment.
 */
export function downloadLib(name: string, override = false): Promise<void> {
  const running = installing.get(name);
  if (running !== undefined) return running;
  const install = installLib(name, override).finally(() => installing.delete(name));
  installing.set(name, install);
  return install;
}

/** `downloadLib` of the WebP archive, whose name carries the processor architecture. */
export async function downloadWebp(override = false): Promise<void> {
  const architecture = await commands.getSystemArchitecture();
  return downloadLib(`webp-${architecture}`, override);
}

async function installLib(name: string, override: boolean): Promise<void> {
  const relative = `${LIBRARY}/${name}`;
  info(`Checking if library ${relative} exists...`);
  let present: boolean;
  try {
    present = await fs.exists(await libraryPath(name));
  } catch (failure) {
    error(`Error checking/removing library ${name}: ${getErrorMessage(failure)}`);
    throw failure;
  }
  if (present) {
    info(`Library ${name} exists.`);
    if (!override) {
      info(`Library ${name} already exists.`);
      return;
    }
    // Nothing is removed here: the unpack swaps the new folder in whole and only then lets the
    // old one go, so the tool stays usable while its archive downloads, and a failed download
    // leaves it as it was.
    info(`Override is true. Removing library ${name}...`);
  }
  const base = serviceSetting('LIBRARY_CDN');
  if (base === undefined) throw new Error(`No tool server is configured to download ${name}`);
  await download(`${base}/${name}.tar.gz`, name);
}

/**
 * Fetches the archive at `address`, checks it against the digest the installation lists for
 * `name` before anything is written, and unpacks it into the archive's folder. The failure of
 * every step reaches the caller; after a failed unpack the temporary file stays for inspection.
 */
export async function download(address: string, name: string): Promise<void> {
  info(`Downloading ${name}...`);
  const response = await fetch(address);
  if (!response.ok) {
    throw new Error(`Failed to download library ${name}: the server answered ${response.status}`);
  }
  info('Downloaded completed.');
  const body = await response.arrayBuffer();
  await checkDigest(name, body);

  const temporary = await getTempFile(`${name}-${randomId()}.tar.gz`);
  info(`Writing to ${temporary}...`);
  await fs.writeFile(temporary, body, { createNew: true, mode: 0o600 });

  info(`Extracting ${name}...`);
  const destination = await libraryPath(name);
  info(`Destination: ${destination}`);
  info(`Decompressing ${name}...`);
  try {
    await commands.decompress(temporary, destination);
  } catch (failure) {
    error(`Error decompressing ${name}: ${getErrorMessage(failure)}`);
    throw failure;
  }
  info(`Extracted ${name}...`);
  await fs.remove(temporary);
}

async function checkDigest(name: string, body: ArrayBuffer): Promise<void> {
  const expected = libraryDigest(name);
  if (expected === undefined) {
    throw new Error(`Library ${name} has no expected digest in this installation`);
  }
  const actual = hex(await crypto.subtle.digest('SHA-256', body));
  if (actual !== expected) {
    throw new Error(`Library ${name} does not match its expected digest`);
  }
}

function hex(digest: ArrayBuffer): string {
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}
