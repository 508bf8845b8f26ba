// Requests made by the native side, for addresses the window's grants allow: the same
// `fetch(input, init)` shape as the browser's, answered with a standard Response.
import { invoke } from './core';

/** Native request settings beside the usual ones. */
export interface ClientOptions {
  /** How many redirects are followed (20 when absent; 0 follows none). */
  maxRedirections?: number;
  /** Milliseconds to wait for the connection. */
  connectTimeout?: number;
}

interface ResponseHead {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

// Statuses whose Response may not carry a body, even an empty one.
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function toBase64(bytes: Uint8Array): string {
  let binary = '';
  // In slices: String.fromCharCode takes its arguments on the stack.
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The body as the native side takes it, and the content type a browser would give it. */
async function encodeBody(
  body: BodyInit | null | undefined,
): Promise<{ data: string | { base64: string } | null; type?: string }> {
  if (body === null || body === undefined) return { data: null };
  if (typeof body === 'string') return { data: body, type: 'text/plain;charset=UTF-8' };
  if (body instanceof URLSearchParams) {
    return { data: body.toString(), type: 'application/x-www-form-urlencoded;charset=UTF-8' };
  }
  if (body instanceof ArrayBuffer) return { data: { base64: toBase64(new Uint8Array(body)) } };
  if (ArrayBuffer.isView(body)) {
    return {
      data: { base64: toBase64(new Uint8Array(body.buffer, body.byteOffset, body.byteLength)) },
    };
  }
  if (body instanceof Blob) {
    const bytes = new Uint8Array(await body.arrayBuffer());
    return { data: { base64: toBase64(bytes) }, ...(body.type ? { type: body.type } : {}) };
  }
  throw 'unsupported request body: use a text, bytes, a Blob or URLSearchParams';
}

/**
 * Fetches `input` through the native side. Rejects with a plain text when the address is not
 * allowed ("url not allowed on the configured scope: ..."), the request fails, or `signal`
 * aborts it ("request canceled"). Any status is an answer, as with the browser's fetch.
 */
export async function fetch(
  input: string | URL,
  init: RequestInit & ClientOptions = {},
): Promise<Response> {
  const signal = init.signal ?? undefined;
  if (signal?.aborted) throw 'request canceled';

  const headers = new Headers(init.headers);
  const { data, type } = await encodeBody(init.body);
  if (type !== undefined && !headers.has('content-type')) headers.set('content-type', type);

  const rid = await invoke<number>('plugin:http|fetch', {
    clientConfig: {
      method: init.method ?? 'GET',
      url: String(input),
      headers: [...headers.entries()],
      data,
      connectTimeout: init.connectTimeout ?? null,
      maxRedirections: init.maxRedirections ?? null,
    },
  });
  const cancel = (): void => {
    void invoke('plugin:http|fetch_cancel', { rid }).catch(() => undefined);
  };
  signal?.addEventListener('abort', cancel, { once: true });
  try {
    if (signal?.aborted) {
      cancel();
      throw 'request canceled';
    }
    const head = await invoke<ResponseHead>('plugin:http|fetch_send', { rid });
    if (head.status < 200 || head.status > 599) {
      void invoke('plugin:http|fetch_cancel', { rid }).catch(() => undefined);
      throw `unsupported response status ${head.status}`;
    }
    // Read at once: the native side keeps the body only until it is read.
    const body = await invoke<{ base64: string }>('plugin:http|fetch_read_body', { rid });
    const response = new Response(
      NULL_BODY_STATUSES.has(head.status) ? null : fromBase64(body.base64),
      {
        status: head.status,
        statusText: head.statusText,
        headers: head.headers,
      },
    );
    // A constructed Response has no address of its own.
    Object.defineProperty(response, 'url', { value: head.url });
    return response;
  } finally {
    signal?.removeEventListener('abort', cancel);
  }
}
