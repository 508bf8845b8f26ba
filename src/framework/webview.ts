// Opening new windows. A window is created by the native side at once; its page then loads.
import { invoke } from './core';
import { Window } from './window';

/** How a new window looks and behaves; unset options keep the framework's defaults. */
export interface WebviewWindowOptions {
  /** A page of the application, with its query: "app.html?media=video". */
  readonly url: string;
  readonly title?: string;
  readonly width?: number;
  readonly height?: number;
  readonly minWidth?: number;
  readonly minHeight?: number;
  readonly maxWidth?: number;
  readonly maxHeight?: number;
  readonly resizable?: boolean;
  readonly maximizable?: boolean;
  readonly minimizable?: boolean;
  readonly closable?: boolean;
  readonly decorations?: boolean;
  readonly transparent?: boolean;
  readonly shadow?: boolean;
  /** Created hidden when false; show it later. */
  readonly visible?: boolean;
  readonly focus?: boolean;
  readonly center?: boolean;
  readonly alwaysOnTop?: boolean;
  readonly alwaysOnBottom?: boolean;
  readonly visibleOnAllWorkspaces?: boolean;
  readonly skipTaskbar?: boolean;
  readonly dragDropEnabled?: boolean;
  /** Title-bar styles of a macOS frame; accepted and without effect on Linux. */
  readonly titleBarStyle?: 'visible' | 'transparent' | 'overlay';
  readonly hiddenTitle?: boolean;
}

/** Delivered to the creating page alone when its window exists (no payload). */
export const webviewCreatedEvent = (label: string): string => `fw:webview-created:${label}`;
/** Delivered to the creating page alone when its window could not be made (the reason). */
export const webviewErrorEvent = (label: string): string => `fw:webview-error:${label}`;

/**
 * A window this page asked for. The object exists at once; `created` settles when the native
 * side has made the window (or rejects with its reason as text, e.g. when the label is taken).
 */
export class WebviewWindow extends Window {
  readonly created: Promise<void>;

  constructor(label: string, options: WebviewWindowOptions) {
    super(label);
    this.created = invoke('plugin:webview|create_webview_window', {
      options: { ...options, label },
    }).then(() => undefined);
    // The caller may never look at the outcome; that must not become an unhandled rejection.
    this.created.catch(() => undefined);
  }
}

/** Creates the window and waits until it exists. */
export async function createWebviewWindow(
  label: string,
  options: WebviewWindowOptions,
): Promise<WebviewWindow> {
  const window = new WebviewWindow(label, options);
  await window.created;
  return window;
}
