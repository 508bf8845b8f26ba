// The window command group: every window is addressed by its label; without one, a command
// acts on the window the page runs in.
import { bridge, invoke } from './core';
import { emit, listen, once } from './event';
import type { EventCallback, UnlistenFn } from './event';

/** Label of the window this page runs in, as the native side knows it. */
export function currentLabel(): string {
  return bridge().label;
}

/** A size in logical points: what pages lay out in, independent of the screen's density. */
export interface LogicalSize {
  readonly width: number;
  readonly height: number;
}

/** A size in device pixels; divide by the window's scale factor for logical points. */
export interface PhysicalSize {
  readonly width: number;
  readonly height: number;
}

/** Converts device pixels to logical points. */
export function toLogical(size: PhysicalSize, scaleFactor: number): LogicalSize {
  return { width: size.width / scaleFactor, height: size.height / scaleFactor };
}

/**
 * Window materials. Linux draws one material for all of them: a dark translucent backdrop
 * with rounded corners; an empty list removes it.
 */
export interface Effects {
  readonly effects: readonly string[];
  /** Corner radius in logical points. */
  readonly radius?: number;
}

const command = (name: string): string => `plugin:window|${name}`;

/** A button of a window's title bar. */
export type WindowControl = 'close' | 'minimize' | 'maximize';

/**
 * What a page that draws its window's title bar itself needs: the desktop's button layout (the
 * GTK form, "menu:minimize,maximize,close": names before the colon go left, after it right)
 * and the buttons this window offers.
 */
export interface WindowFrame {
  readonly layout: string;
  readonly controls: readonly WindowControl[];
}

/** Name of the global the native side fills before any page script runs. */
export const WINDOW_FRAME_GLOBAL = '__FW_WINDOW_FRAME__';

/**
 * The title bar this page is to draw; null when the window manager draws the window's title bar
 * or the window has none.
 */
export function windowFrame(): WindowFrame | null {
  const frame = (globalThis as Record<string, unknown>)[WINDOW_FRAME_GLOBAL];
  if (typeof frame !== 'object' || frame === null) return null;
  const { layout, controls } = frame as Partial<WindowFrame>;
  if (typeof layout !== 'string' || !Array.isArray(controls)) return null;
  return { layout, controls };
}

/** Names of the native drag-and-drop events, delivered only to the window concerned. */
export const DRAG_EVENTS = {
  enter: 'fw://drag-enter',
  over: 'fw://drag-over',
  drop: 'fw://drag-drop',
  leave: 'fw://drag-leave',
} as const;

/** One step of a drag over a window: the paths being dragged and the pointer position. */
export type DragDropEvent =
  | { readonly type: 'enter'; readonly paths: string[]; readonly position: LogicalPosition }
  | { readonly type: 'over'; readonly position: LogicalPosition }
  | { readonly type: 'drop'; readonly paths: string[]; readonly position: LogicalPosition }
  | { readonly type: 'leave' };

export interface LogicalPosition {
  readonly x: number;
  readonly y: number;
}

interface DragPayload {
  readonly paths?: string[];
  readonly position?: LogicalPosition;
}

async function listenDragDrop(handler: EventCallback<DragDropEvent>): Promise<UnlistenFn> {
  const origin = { x: 0, y: 0 };
  const removers = await Promise.all([
    listen<DragPayload>(DRAG_EVENTS.enter, (e) =>
      handler({
        event: e.event,
        payload: {
          type: 'enter',
          paths: e.payload?.paths ?? [],
          position: e.payload?.position ?? origin,
        },
      }),
    ),
    listen<DragPayload>(DRAG_EVENTS.over, (e) =>
      handler({
        event: e.event,
        payload: { type: 'over', position: e.payload?.position ?? origin },
      }),
    ),
    listen<DragPayload>(DRAG_EVENTS.drop, (e) =>
      handler({
        event: e.event,
        payload: {
          type: 'drop',
          paths: e.payload?.paths ?? [],
          position: e.payload?.position ?? origin,
        },
      }),
    ),
    listen<DragPayload>(DRAG_EVENTS.leave, (e) =>
      handler({ event: e.event, payload: { type: 'leave' } }),
    ),
  ]);
  return () => removers.forEach((remove) => remove());
}

/** A handle on the window with `label`; it does not check that the window exists. */
export class Window {
  constructor(readonly label: string) {}

  private call<T = void>(name: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(command(name), { label: this.label, ...args });
  }

  show(): Promise<void> {
    return this.call('show');
  }
  hide(): Promise<void> {
    return this.call('hide');
  }
  setFocus(): Promise<void> {
    return this.call('set_focus');
  }
  /** Closes the window as its close button would; a window that may not close refuses. */
  close(): Promise<void> {
    return this.call('close');
  }
  center(): Promise<void> {
    return this.call('center');
  }
  minimize(): Promise<void> {
    return this.call('minimize');
  }
  toggleMaximize(): Promise<void> {
    return this.call('toggle_maximize');
  }
  /** The double click on a drag region: maximizes only a window that may grow. */
  internalToggleMaximize(): Promise<void> {
    return this.call('internal_toggle_maximize');
  }
  /** Moves the window with the pointer; call it while the primary button is down. */
  startDragging(): Promise<void> {
    return this.call('start_dragging');
  }
  isVisible(): Promise<boolean> {
    return this.call<boolean>('is_visible');
  }
  /** The size with the window's frame, in device pixels. */
  outerSize(): Promise<PhysicalSize> {
    return this.call<PhysicalSize>('outer_size');
  }
  scaleFactor(): Promise<number> {
    return this.call<number>('scale_factor');
  }
  title(): Promise<string> {
    return this.call<string>('title');
  }
  setTitle(title: string): Promise<void> {
    return this.call('set_title', { value: title });
  }
  setAlwaysOnTop(onTop: boolean): Promise<void> {
    return this.call('set_always_on_top', { value: onTop });
  }
  /** Sets the size of the page area in logical points. */
  setSize(size: LogicalSize): Promise<void> {
    return this.call('set_size', { width: size.width, height: size.height });
  }
  setEffects(effects: Effects): Promise<void> {
    return this.call('set_effects', { effects: effects.effects, radius: effects.radius ?? 0 });
  }
  /** The address the window's page shows now, with in-page address changes. */
  url(): Promise<string> {
    return this.call<string>('url');
  }
  /**
   * Files dragged over and dropped onto this window, with their real paths. Unlike other
   * events these reach only the window under the pointer, never every window.
   */
  onDragDropEvent(handler: EventCallback<DragDropEvent>): Promise<UnlistenFn> {
    return listenDragDrop(handler);
  }

  // Events are broadcasts: listening through a window object hears every window's emits,
  // and emitting through one reaches every window.
  listen<T = unknown>(name: string, handler: EventCallback<T>): Promise<UnlistenFn> {
    return listen<T>(name, handler);
  }
  once<T = unknown>(name: string, handler: EventCallback<T>): Promise<UnlistenFn> {
    return once<T>(name, handler);
  }
  emit(name: string, payload?: unknown): Promise<void> {
    return emit(name, payload);
  }
}

/** The window this page runs in. */
export function getCurrentWindow(): Window {
  return new Window(currentLabel());
}

/** Every open window, in the order they were created. */
export async function getAllWindows(): Promise<Window[]> {
  const labels = await invoke<string[]>(command('get_all_windows'));
  return labels.map((label) => new Window(label));
}

/** The open window with `label`, or null when there is none. */
export async function getWindow(label: string): Promise<Window | null> {
  const labels = await invoke<string[]>(command('get_all_windows'));
  return labels.includes(label) ? new Window(label) : null;
}
