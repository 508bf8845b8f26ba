// Loopback stand-ins for the remote services the pages talk to. They answer every request
// with a small JSON body that pages may read cross-origin, and count what reached them.

import http from 'node:http';

/** Starts `server.http` on a free loopback port and sets `server.origin`. */
export async function listenOnLoopback(server) {
  await new Promise((resolve, reject) => {
    server.http.once('error', reject);
    server.http.listen(0, '127.0.0.1', resolve);
  });
  server.origin = `http://127.0.0.1:${server.http.address().port}`;
  return server;
}

export class CountingServer {
  static start() {
    return listenOnLoopback(new CountingServer());
  }

  constructor() {
    this.requests = [];
    this.http = http.createServer((request, response) => {
      this.requests.push({
        method: request.method,
        url: request.url,
        origin: request.headers.origin,
      });
      // The pages' origin is the program's own scheme, so only "*" lets them read the answer.
      response.writeHead(200, {
        'access-control-allow-origin': '*',
        'access-control-allow-headers': '*',
        'content-type': 'application/json',
      });
      response.end(JSON.stringify({ reached: request.url }));
    });
  }

  async stop() {
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }
}

/**
 * Records every request with its body, and answers like CountingServer; `status(path)` may
 * change the answer for one path (a connectivity probe that reports offline, say).
 */
export class RecordingServer {
  static start() {
    return listenOnLoopback(new RecordingServer());
  }

  constructor() {
    this.requests = [];
    this.statuses = new Map();
    this.http = http.createServer((request, response) => {
      const chunks = [];
      request.on('data', (chunk) => chunks.push(chunk));
      request.on('end', () => {
        const path = request.url.split('?')[0];
        this.requests.push({
          method: request.method,
          path,
          url: request.url,
          headers: request.headers,
          body: Buffer.concat(chunks).toString('utf8'),
        });
        const status = request.method === 'OPTIONS' ? 204 : (this.statuses.get(path) ?? 200);
        response.writeHead(status, {
          'access-control-allow-origin': '*',
          'access-control-allow-headers': '*',
          'access-control-allow-methods': 'GET, POST, OPTIONS',
          'content-type': 'application/json',
        });
        response.end(status === 204 ? undefined : JSON.stringify({ ok: true }));
      });
    });
  }

  /** Requests other than preflights that reached `path`. */
  received(path) {
    return this.requests.filter((r) => r.path === path && r.method !== 'OPTIONS');
  }

  async stop() {
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }
}
