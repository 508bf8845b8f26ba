// A loopback stand-in for the content server's release files: the update manifest and the
// packages it points at, each path answered from a table the test fills. Packages are signed
// with keys the real minisign tool makes.

import { spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { basename, dirname, join } from 'node:path';
import { listenOnLoopback } from './fake_server.mjs';
import { programPath } from './program.mjs';

export class ReleaseServer {
  static start() {
    return listenOnLoopback(new ReleaseServer());
  }

  constructor() {
    this.routes = new Map();
    this.requests = [];
    this.http = http.createServer(async (request, response) => {
      this.requests.push({ url: request.url, accept: request.headers.accept });
      const route = this.routes.get(request.url);
      // The tool archives are fetched by pages, from another origin than theirs.
      const cors = { 'access-control-allow-origin': '*' };
      if (!route) {
        response.writeHead(404, cors).end('not here');
        return;
      }
      if (route.delay) await new Promise((resolve) => setTimeout(resolve, route.delay));
      response.writeHead(route.status, { ...cors, 'content-length': route.body.length });
      response.end(route.body);
    });
  }

  /**
   * Answers `path` with `body` (a string, an object as JSON, or a Buffer), after `delay`
   * milliseconds when given.
   */
  route(path, body, { status = 200, delay = 0 } = {}) {
    const bytes = typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body);
    this.routes.set(path, { status, delay, body: Buffer.from(bytes) });
  }

  /** Serves the tool archives the build made under /libraries/, as the content server does. */
  serveLibraries(folder) {
    for (const name of readdirSync(folder).filter((n) => n.endsWith('.tar.gz'))) {
      this.route(`/libraries/${name}`, readFileSync(join(folder, name)));
    }
  }

  /** How often `path` was asked for. */
  count(path) {
    return this.requests.filter((r) => r.url === path).length;
  }

  async stop() {
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }
}

function minisign(args) {
  const result = spawnSync('minisign', args, { encoding: 'utf8' });
  if (result.status !== 0) {
    throw new Error(`minisign ${args[0]} failed: ${result.stderr || result.error?.message}`);
  }
}

/** A minisign key pair without a password, in `folder`. */
export class SigningKey {
  constructor(folder, name) {
    this.publicFile = join(folder, `${name}.pub`);
    this.secretFile = join(folder, `${name}.key`);
    minisign(['-G', '-W', '-f', '-p', this.publicFile, '-s', this.secretFile]);
  }

  /** The public-key file text in Base64: the form of the installation setting. */
  publicBase64() {
    return readFileSync(this.publicFile).toString('base64');
  }

  /**
   * The signature of `file` (file text in Base64), as a manifest carries it. Its trusted
   * comment names `version`, as the release process signs packages.
   */
  sign(file, version) {
    const signature = `${file}.minisig`;
    const comment = `timestamp:1 file:${basename(file)} version:${version}`;
    minisign(['-S', '-s', this.secretFile, '-m', file, '-x', signature, '-t', comment]);
    return readFileSync(signature).toString('base64');
  }
}

export function writePackage(path, bytes) {
  writeFileSync(path, bytes);
  return path;
}

/** The version test builds give their program one patch ahead (build/test/next-version). */
export function nextVersion(version) {
  const [major, minor, patch] = version.split('.').map(Number);
  return `${major}.${minor}.${patch + 1}`;
}

/**
 * An update package of a program folder: a copy of the installed folder `installed` whose
 * program is the next version's (or the text `program`), packed as the release process packs
 * it.
 */
export function writeProgramPackage(path, installed, { program } = {}) {
  const tree = join(dirname(path), 'package-tree');
  cpSync(installed, tree, { recursive: true });
  if (program === undefined) {
    const next = join(dirname(dirname(programPath())), 'next-version', 'Vantorel');
    copyFileSync(next, join(tree, 'Vantorel'));
  } else {
    writeFileSync(join(tree, 'Vantorel'), program, { mode: 0o755 });
  }
  const packed = spawnSync('tar', ['-I', 'gzip -1', '-cf', path, '-C', tree, '.']);
  if (packed.status !== 0) throw new Error(`tar failed: ${packed.stderr}`);
  rmSync(tree, { recursive: true, force: true });
  return path;
}
