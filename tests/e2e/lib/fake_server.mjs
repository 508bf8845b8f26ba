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
