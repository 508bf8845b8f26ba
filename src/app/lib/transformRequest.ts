// A request from the Finder route, as a tab receives it.
import type { TransformRequest } from '../../common/toolRequests';

export type { TransformRequest };

/** The request in `payload`, or undefined when it is not one (no tool id, no list of paths). */
export function parseTransformRequest(payload: unknown): TransformRequest | undefined {
  if (typeof payload !== 'object' || payload === null) return undefined;
  const { action, files } = payload as { action?: unknown; files?: unknown };
  if (typeof action !== 'string' || action === '' || !Array.isArray(files)) return undefined;
  return { action, files: files.filter((file): file is string => typeof file === 'string') };
}
