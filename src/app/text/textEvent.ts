// The window event `text`, sent from outside the program: an action and a text in Base64.

export const TEXT_EVENT = 'text';

export interface TextRequest {
  /** Selected as it comes, also an id outside the table. */
  readonly action: string;
  /** The decoded text; undefined when it was no valid Base64. */
  readonly text: string | undefined;
}

/** Standard Base64 of UTF-8 bytes as text, invalid sequences as U+FFFD; undefined when no Base64. */
export function decodeBase64Text(encoded: string): string | undefined {
  let binary: string;
  try {
    binary = atob(encoded);
  } catch {
    return undefined;
  }
  const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
  return new TextDecoder('utf-8').decode(bytes);
}

/** The request in the event's payload; none when it names no action. */
export function readTextRequest(payload: unknown): TextRequest | undefined {
  if (typeof payload !== 'object' || payload === null) return undefined;
  const { action, text } = payload as { action?: unknown; text?: unknown };
  if (typeof action !== 'string') return undefined;
  return { action, text: typeof text === 'string' ? decodeBase64Text(text) : undefined };
}
