// Sending a feedback message to the hosted database.
import { app } from '../../framework';
import { store } from '../../common/store';
import { getSupabase } from '../../common/supabase';

export interface FeedbackRow {
  name?: string;
  email: string;
  message: string;
  version: string;
}

/** The row of one submission; without a stored name the row carries none. */
export async function feedbackRow(email: string, message: string): Promise<FeedbackRow> {
  const [name, version] = await Promise.all([store.get('name'), app.getVersion()]);
  return { ...(typeof name === 'string' ? { name } : {}), email, message, version };
}

/** Stores one feedback row; rejects with the service's error when it is not accepted. */
export async function submitFeedback(email: string, message: string): Promise<void> {
  const client = await getSupabase();
  const { error } = await client.from('feedback').insert(await feedbackRow(email, message));
  if (error !== null) throw error;
}
