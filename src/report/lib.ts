// Bug reports: a row of `bug_reports` in the hosted database, the user's pictures and the
// program's log as objects of the `attachments` bucket, in a folder named by the report's id.
import type { SupabaseClient } from '@supabase/supabase-js';
import { app, fs, path } from '../framework';
import { RunFailure } from '../engine/failure';
import { runProgram } from '../engine/run';
import { failureMessage } from '../common/failureMessage';
import { randomId } from '../common/ids';
import { error, info } from '../common/log';
import { serviceSetting } from '../common/serviceSettings';
import { store } from '../common/store';
import { getSupabase } from '../common/supabase';
import { telemetry } from '../common/telemetry';
import { getTempFile } from '../common/tempFiles';

export const REPORTS_TABLE = 'bug_reports';
export const ATTACHMENTS_BUCKET = 'attachments';
const LOG_FILE = 'Vantorel.log';

export type Progress = (message: string) => void;

export interface SubmittedReport {
  readonly id: string;
  /** Public addresses of the uploaded attachments, in upload order. */
  readonly paths: string[];
}

/** The client a report is sent through; `getSupabase` in the program. */
export type ClientSource = () => Promise<SupabaseClient>;

/**
 * Creates the report and fills it in step by step; what was stored before a failing step stays.
 * The row's id is made here, so creating it needs no right to read rows back.
 */
export async function submitReport(
  email: string,
  description: string,
  attachmentPaths: readonly string[],
  onProgress?: Progress,
  getClient: ClientSource = getSupabase,
): Promise<SubmittedReport> {
  const progress: Progress = (message) => {
    info(message);
    onProgress?.(message);
  };
  try {
    progress('Submitting report...');
    const client = await getClient();
    const name = await store.get('name');
    const id = crypto.randomUUID();
    const version = await app.getVersion();
    const { error: insertError } = await client.from(REPORTS_TABLE).insert({
      id,
      ...(typeof name === 'string' ? { name } : {}),
      email,
      description,
      version,
    });
    if (insertError !== null) {
      const message = `Failed to create bug report: ${insertError.message}`;
      error(message);
      throw new Error(message);
    }

    const paths = await processAttachments(client, id, attachmentPaths, progress);
    info(`Attachments uploaded: ${paths.join(', ')}`);
    progress('Uploading logs...');
    const logPath = await uploadLogs(client, id);

    const { error: updateError } = await client
      .from(REPORTS_TABLE)
      .update({ log_path: logPath, attachments: paths })
      .eq('id', id);
    // The report is in: its row and files exist. Only the links to them are missing.
    if (updateError !== null) error(`Failed to complete bug report: ${updateError.message}`);
    return { id, paths };
  } catch (failure) {
    error(`Report submission failed: ${failureMessage(failure, 'Unknown error occurred')}`);
    void telemetry.sendError('ReportSubmissionFailed', failure);
    throw failure;
  }
}

/** True when the list holds a PNG or JPEG picture: then every attachment is converted. */
export function needsConversion(paths: readonly string[]): boolean {
  return paths.some((file) => /\.(png|jpe?g)$/i.test(file));
}

/** The text after the last "." of a path. */
export function extensionOf(file: string): string {
  return file.slice(file.lastIndexOf('.') + 1);
}

async function processAttachments(
  client: SupabaseClient,
  id: string,
  attachmentPaths: readonly string[],
  progress: Progress,
): Promise<string[]> {
  if (attachmentPaths.length === 0) return [];
  try {
    progress('Optimizing attachments...');
    const files = needsConversion(attachmentPaths)
      ? await optimizeAttachments(attachmentPaths)
      : [...attachmentPaths];
    const addresses: string[] = [];
    for (const [index, file] of files.entries()) {
      progress(`Uploading attachments... (${index + 1}/${files.length})`);
      const bytes = await fs.readFile(file);
      const objectPath = `${id}/${randomId()}.${extensionOf(file)}`;
      const bucket = client.storage.from(ATTACHMENTS_BUCKET);
      const { error: uploadError } = await bucket.upload(objectPath, bytes, {
        contentType: contentTypeOf(file),
      });
      if (uploadError !== null) {
        void telemetry.sendError('ErrorUploadingAttachments', uploadError);
        throw new Error(`Failed to upload attachment: ${uploadError.message}`);
      }
      const address = bucket.getPublicUrl(objectPath).data.publicUrl;
      info(`Attachment uploaded to ${address}`);
      addresses.push(address);
    }
    return addresses;
  } catch (failure) {
    error(`Failed to process attachments: ${failureMessage(failure, 'Unknown error')}`);
    throw failure;
  }
}

/**
 * AVIF copies of the pictures in the temporary folder, made side by side. The tool's exit
 * status is not looked at: a conversion that failed shows as a copy that cannot be read.
 */
export async function optimizeAttachments(attachmentPaths: readonly string[]): Promise<string[]> {
  try {
    return await Promise.all(
      attachmentPaths.map(async (source) => {
        const target = await getTempFile(`${randomId()}.avif`);
        await runProgram('magick', ['convert', source, '-colorspace', 'sRGB', target]).catch(
          (failure: unknown) => {
            if (failure instanceof RunFailure && failure.kind === 'start') throw failure;
          },
        );
        return target;
      }),
    );
  } catch (failure) {
    error(`Failed to optimize attachments: ${failureMessage(failure, 'Unknown error')}`);
    throw failure;
  }
}

async function uploadLogs(client: SupabaseClient, id: string): Promise<string> {
  try {
    const bytes = await fs.readFile(
      await path.resolveDirectory(path.BaseDirectory.AppLog, LOG_FILE),
    );
    const objectPath = `${id}/logs.txt`;
    const bucket = client.storage.from(ATTACHMENTS_BUCKET);
    const { error: uploadError } = await bucket.upload(objectPath, bytes, {
      contentType: 'text/plain',
    });
    if (uploadError !== null) {
      const message = `Failed to upload logs: ${uploadError.message}`;
      error(message);
      throw new Error(message);
    }
    const address = bucket.getPublicUrl(objectPath).data.publicUrl;
    info(`Logs uploaded to ${address}`);
    return address;
  } catch (failure) {
    error(`Failed to upload logs: ${failureMessage(failure, 'Unknown error')}`);
    throw failure;
  }
}

const CONTENT_TYPES: Readonly<Record<string, string>> = {
  avif: 'image/avif',
  webp: 'image/webp',
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
};

function contentTypeOf(file: string): string {
  return CONTENT_TYPES[extensionOf(file).toLowerCase()] ?? 'application/octet-stream';
}

/**
 * The report the program sends by itself (a start that keeps failing): no attachments, the
 * installation's sender address, progress in the log only.
 */
export async function sendSystemReport(
  description: string,
  getClient: ClientSource = getSupabase,
): Promise<void> {
  try {
    info('Sending system report...');
    await submitReport(
      serviceSetting('SYSTEM_REPORT_EMAIL') ?? '',
      description,
      [],
      undefined,
      getClient,
    );
    info('System report sent successfully');
  } catch (failure) {
    error(`Failed to send system report: ${failureMessage(failure, 'Unknown error')}`);
    void telemetry.sendError('SystemReportFailed', failure);
    throw failure;
  }
}
