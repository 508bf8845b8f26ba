// A loopback stand-in for the hosted database and its file storage, as far as the feedback and
// bug-report forms use them. It keeps what it accepts so tests can compare rows and uploaded
// bytes, checks the service key on every request, and fails a chosen step on demand.
//
// Its rules are the deployment's: anyone with the public key may add feedback and reports and
// upload into a report's folder, and may complete a report with its log and attachments, but
// may read nothing back and change nothing else.

import http from 'node:http';
import { listenOnLoopback } from './fake_server.mjs';

const CORS = {
  'access-control-allow-origin': '*',
  'access-control-allow-headers': '*',
  'access-control-allow-methods': 'GET, POST, PATCH, OPTIONS',
};

/** The columns the public key may change on an existing report. */
const COMPLETION_COLUMNS = new Set(['log_path', 'attachments']);

export class HostedDatabaseFake {
  /** `key`: the public key every request must carry. */
  static start(key) {
    return listenOnLoopback(new HostedDatabaseFake(key));
  }

  constructor(key) {
    this.key = key;
    /** Every request but preflights: method, path, query, headers, body (Buffer). */
    this.requests = [];
    this.feedback = [];
    this.reports = new Map(); // id -> row
    this.objects = new Map(); // "bucket/path" -> { type, bytes }
    this.faults = [];
    this.http = http.createServer((request, response) => {
      const chunks = [];
      request.on('data', (chunk) => chunks.push(chunk));
      request.on('end', () => {
        const url = new URL(request.url, 'http://fake');
        if (request.method === 'OPTIONS') {
          response.writeHead(204, CORS);
          response.end();
          return;
        }
        const entry = {
          method: request.method,
          path: url.pathname,
          query: url.search,
          headers: request.headers,
          body: Buffer.concat(chunks),
        };
        this.requests.push(entry);
        const [status, body] = this.answer(entry, url);
        response.writeHead(status, {
          ...CORS,
          ...(body === undefined ? {} : { 'content-type': 'application/json' }),
        });
        response.end(body === undefined ? undefined : JSON.stringify(body));
      });
    });
  }

  /**
   * Makes the next request that `match` accepts fail with `status` and `message` (in the
   * service's own error shape). `match` gets the recorded request.
   */
  failNext(match, status, message) {
    this.faults.push({ match, status, message });
  }

  /** Requests of one kind, by method and path prefix. */
  received(method, prefix) {
    return this.requests.filter((r) => r.method === method && r.path.startsWith(prefix));
  }

  /** The stored object's bytes, by "bucket/path". */
  object(path) {
    return this.objects.get(path)?.bytes;
  }

  answer(entry, url) {
    const fault = this.faults.findIndex((f) => f.match(entry));
    if (fault >= 0) {
      const { status, message } = this.faults.splice(fault, 1)[0];
      return [status, errorBody(entry.path, status, message)];
    }
    if (entry.headers.apikey !== this.key) {
      return [401, errorBody(entry.path, 401, 'Invalid API key')];
    }
    const { method, path } = entry;
    if (method === 'POST' && path === '/rest/v1/feedback') return this.insert(entry, this.feedback);
    if (method === 'POST' && path === '/rest/v1/bug_reports') return this.insertReport(entry);
    if (method === 'PATCH' && path === '/rest/v1/bug_reports') return this.complete(entry, url);
    const object = path.match(/^\/storage\/v1\/object\/([^/]+)\/(.+)$/);
    if (method === 'POST' && object) return this.upload(entry, object[1], object[2]);
    return [403, errorBody(path, 403, `not allowed: ${method} ${path}`)];
  }

  insert(entry, table) {
    const row = JSON.parse(entry.body.toString('utf8'));
    table.push(row);
    return [201, undefined];
  }

  insertReport(entry) {
    const row = JSON.parse(entry.body.toString('utf8'));
    if (typeof row.id !== 'string' || this.reports.has(row.id)) {
      return [409, errorBody(entry.path, 409, 'duplicate or missing id')];
    }
    this.reports.set(row.id, row);
    return [201, undefined];
  }

  complete(entry, url) {
    const id = url.searchParams.get('id')?.replace(/^eq\./, '');
    const row = this.reports.get(id);
    const change = JSON.parse(entry.body.toString('utf8'));
    if (!row || Object.keys(change).some((column) => !COMPLETION_COLUMNS.has(column))) {
      return [403, errorBody(entry.path, 403, 'permission denied for table bug_reports')];
    }
    Object.assign(row, change);
    return [204, undefined];
  }

  upload(entry, bucket, objectPath) {
    const key = `${bucket}/${decodeURIComponent(objectPath)}`;
    if (this.objects.has(key))
      return [400, errorBody(entry.path, 400, 'The resource already exists')];
    this.objects.set(key, { type: entry.headers['content-type'], bytes: entry.body });
    return [200, { Key: key, Id: `${this.objects.size}` }];
  }

  async stop() {
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }
}

function errorBody(path, status, message) {
  if (path.startsWith('/storage/')) return { statusCode: String(status), error: 'Error', message };
  return { code: String(status), details: null, hint: null, message };
}
