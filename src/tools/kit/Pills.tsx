import type { ReactNode } from 'react';
import { Icon } from '../../common/icons';
import { cn } from '../../common/cn';
import { completionText, fileCountText, pdfCompletionText } from './texts';

/** A grey pill of text at the foot of a file list. */
export function MessageTab({ message, class: className }: { message: ReactNode; class?: string }) {
  return (
    <div className={cn('tag px-3 py-1 text-xs text-white/70', className)} data-message="">
      {message}
    </div>
  );
}

/** Why a file taken in was not listed; a file of another kind shows its red tag first. */
export function Notice({ text, unsupported }: { text: string; unsupported?: string }) {
  return (
    <MessageTab
      message={
        unsupported === undefined ? (
          text
        ) : (
          <>
            <UnsupportedTag ext={unsupported} /> {text}
          </>
        )
      }
      class="text-yellow-200"
    />
  );
}

export function FileCount({ count }: { count: number }) {
  return <MessageTab message={fileCountText(count)} />;
}

export interface MediaCompletionProps {
  type: string;
  fileCount: number;
  action: string;
  percentageReduction?: number;
  sizeReduction?: number;
}

/** The white pill of a finished run. */
export function CompletionPill({ children }: { children: ReactNode }) {
  return (
    <div
      className="max-w-full rounded-xl bg-white px-3 py-1 text-center text-xs text-black"
      data-completion=""
    >
      {children}
    </div>
  );
}

/** The pill of a finished run with sizes; empty when the run has no figures. */
export function MediaCompletion(props: MediaCompletionProps) {
  const text = completionText(
    props.type,
    props.fileCount,
    props.action,
    props.percentageReduction,
    props.sizeReduction,
  );
  return (
    <CompletionPill>
      {text === undefined ? null : (
        <>
          <span className="whitespace-nowrap">{text.summary}</span>
          {'\u00a0'}
          {/* A narrow list puts the saving on a line of its own rather than past the pill. */}
          <wbr />
          <span className="whitespace-nowrap font-semibold">{text.saving}</span>
        </>
      )}
    </CompletionPill>
  );
}

/** The pill of a finished PDF run: how many documents the tool made. */
export function PdfCompletion({ count, action }: { count: number; action: string }) {
  return <CompletionPill>{pdfCompletionText(count, action)}</CompletionPill>;
}

/** The red mark of a listed file the tool cannot take: its extension and "Unsupported". */
export function UnsupportedTag({ ext }: { ext?: string }) {
  return <span className="unsupported-tag text-xxs">{ext ?? ''} / Unsupported</span>;
}

/** The extension of a supported file, in a grey pill. */
export function ExtensionTag({ ext }: { ext: string }) {
  return <span className="tag px-1.5 py-px text-xxs uppercase text-white/70">{ext}</span>;
}

/** A dashed box with a spinner, while files are read. */
export function Loading() {
  return (
    <div className="file-list items-center justify-center gap-3 text-white/60">
      <Icon name="loader" size={32} class="animate-spin opacity-50" />
      <span className="text-sm">Loading...</span>
    </div>
  );
}

export function Spinner({ size = 16 }: { size?: number }) {
  return (
    <span
      className="inline-block shrink-0 animate-spin rounded-full border-2 border-white/20 border-t-white"
      style={{ width: size, height: size }}
      role="status"
      aria-label="Working"
    />
  );
}
