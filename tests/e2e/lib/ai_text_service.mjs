// A loopback stand-in for the AI text service's chat completions and for the IP-geolocation
// service. It records every request as it arrived and answers from a queue the test fills, so
// a test checks the exact request and chooses each reply (text, null content, an error, a
// delay).

import http from 'node:http';
import { listenOnLoopback } from './fake_server.mjs';

export const COMPLETIONS_PATH = '/v1/chat/completions';
export const GEOLOCATION_PATH = '/json';

export class AiTextService {
  static start() {
    return listenOnLoopback(new AiTextService());
  }

  constructor() {
    /** Requests other than the preflights, in order. */
    this.requests = [];
    /** Replies of the next completions, first first: { status, body, delayMs }. */
    this.replies = [];
    this.country = { status: 200, body: { country: 'DE' } };
    this.http = http.createServer((request, response) => {
      const chunks = [];
      request.on('data', (chunk) => chunks.push(chunk));
      request.on('end', () =>
        this.answer(request, Buffer.concat(chunks).toString('utf8'), response),
      );
    });
  }

  answer(request, body, response) {
    const headers = {
      // The pages' origin is the program's own scheme; the key travels in Authorization, which
      // a wildcard does not admit.
      'access-control-allow-origin': '*',
      'access-control-allow-headers': 'authorization, content-type',
      'access-control-allow-methods': 'GET, POST, OPTIONS',
      'content-type': 'application/json',
    };
    if (request.method === 'OPTIONS') {
      response.writeHead(204, headers);
      response.end();
      return;
    }
    const path = request.url.split('?')[0];
    this.requests.push({ method: request.method, path, headers: request.headers, body });
    const send = ({ status, body: reply, delayMs = 0 }) =>
      setTimeout(() => {
        response.writeHead(status, headers);
        response.end(typeof reply === 'string' ? reply : JSON.stringify(reply));
      }, delayMs);
    if (path === GEOLOCATION_PATH && request.method === 'GET') {
      send(this.country);
    } else if (path === COMPLETIONS_PATH && request.method === 'POST') {
      send(
        this.replies.shift() ?? { status: 500, body: { error: { message: 'no reply queued' } } },
      );
    } else {
      send({ status: 404, body: { error: { message: 'not found' } } });
    }
  }

  /** Queues the reply of one completion whose text is `content` (null for none). */
  reply(content, { tokens = 42, delayMs = 0 } = {}) {
    this.replies.push({
      status: 200,
      delayMs,
      body: {
        choices: [{ index: 0, message: { role: 'assistant', content }, finish_reason: 'stop' }],
        usage: { total_tokens: tokens },
      },
    });
  }

  /** The completions received, each with its parsed body. */
  completions() {
    return this.requests
      .filter((request) => request.path === COMPLETIONS_PATH)
      .map((request) => ({ ...request, json: JSON.parse(request.body) }));
  }

  geolocations() {
    return this.requests.filter((request) => request.path === GEOLOCATION_PATH);
  }

  async stop() {
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }
}
