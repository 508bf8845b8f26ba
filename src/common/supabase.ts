// The page's client of the hosted database, made on first use: only the feedback and bug-report
// forms send through it, so its code loads then and no page carries it from the start.
import type { SupabaseClient } from '@supabase/supabase-js';
import { getConstantValue } from './constants';
import { serviceSetting } from './serviceSettings';

let client: SupabaseClient | undefined;

/**
 * The page's client. Fails (and holds nothing, so the next call asks again) when the
 * installation provides no project address or key.
 */
export async function getSupabase(): Promise<SupabaseClient> {
  if (client !== undefined) return client;
  const url = serviceSetting('SUPABASE_URL');
  if (url === undefined) throw new Error('hosted database address is not configured');
  const key = await getConstantValue('SUPABASE_ANON_KEY');
  if (key === null) throw new Error('hosted database key is not configured');
  const { createClient } = await import('@supabase/supabase-js');
  client = createClient(url, key);
  return client;
}

/** Drops the held client (tests only). */
export function resetSupabase(): void {
  client = undefined;
}
