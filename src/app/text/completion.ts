// One request to the AI text service's chat completions: the key goes only into the request's
// authorization header, and no failure text carries it.
import { SYSTEM_MESSAGE, userMessage } from './actions';

export const MODEL = 'gpt-4o-mini';
/** A reply that takes longer than this counts as failed. */
export const COMPLETION_TIMEOUT_MS = 120_000;

export interface CompletionRequest {
  /** The chat-completions address; none when the installation sets no service. */
  readonly address: string | undefined;
  /** The service key; none when the installation provides none. */
  readonly key: string | null | undefined;
  readonly instruction: string;
  /** The text as the user typed it, not trimmed. */
  readonly text: string;
}

export interface CompletionReply {
  /** The first choice's text; empty when the service answered none. */
  readonly content: string;
  readonly totalTokens: number;
}

type Fetch = typeof fetch;

/** The text of the service's error answer, when it gives one. */
function serviceMessage(body: unknown): string | undefined {
  if (typeof body !== 'object' || body === null) return undefined;
  const failure = (body as { error?: { message?: unknown } }).error;
  return typeof failure?.message === 'string' ? failure.message : undefined;
}

/**
 * Sends one chat completion with the system message and the user message; answers the first
 * choice's text and the reply's total token count. Fails, without sending anything, when the
 * installation sets no service address or key; fails on a network failure, an error answer,
 * a reply that is no JSON, and a reply without choices.
 */
export async function requestCompletion(
  request: CompletionRequest,
  fetchFn: Fetch = fetch,
): Promise<CompletionReply> {
  if (request.address === undefined) {
    throw new Error('No AI text service is set up for this installation.');
  }
  if (request.key === null || request.key === undefined || request.key === '') {
    throw new Error('No key for the AI text service is set up for this installation.');
  }
  const response = await fetchFn(request.address, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${request.key}` },
    body: JSON.stringify({
      model: MODEL,
      messages: [
        { role: 'system', content: SYSTEM_MESSAGE },
        { role: 'user', content: userMessage(request.instruction, request.text) },
      ],
    }),
    signal: AbortSignal.timeout(COMPLETION_TIMEOUT_MS),
  });
  const body: unknown = await response.json().catch(() => undefined);
  if (!response.ok) {
    const said = serviceMessage(body);
    throw new Error(
      `The AI text service answered ${response.status}${said === undefined ? '' : `: ${said}`}`,
    );
  }
  const reply = body as {
    choices?: { message?: { content?: unknown } }[];
    usage?: { total_tokens?: unknown };
  };
  const [first] = Array.isArray(reply?.choices) ? reply.choices : [];
  if (first === undefined) throw new Error('The AI text service answered no choices.');
  const content = first.message?.content;
  const tokens = reply.usage?.total_tokens;
  return {
    content: typeof content === 'string' ? content : '',
    totalTokens: typeof tokens === 'number' ? tokens : 0,
  };
}
