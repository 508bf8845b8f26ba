export { bridge, invoke, invokeBinary } from './core';
export { convertFileSrc } from './asset';
export type { BodyBytes, FrameworkBridge, InvokeArgs } from './core';
export { emit, emitTo, listen, once } from './event';
export type { EventCallback, FwEvent, UnlistenFn } from './event';
export * as fs from './fs';
export * as path from './path';
export { BaseDirectory } from './path';
export { FileHandle, SeekMode } from './fs';
export type {
  FileInfo,
  DirEntry,
  WatchEvent,
  FsOptions,
  WriteFileOptions,
  OpenOptions,
  WatchOptions,
} from './fs';
export { Child, Command, EventEmitter, childEventName, open as openAddress } from './shell';
export type { ChildProcess, SpawnOptions, TerminatedPayload } from './shell';
export { fetch as httpFetch } from './http';
export type { ClientOptions } from './http';
export { Store, load as loadStore } from './store';
export type { StoreOptions } from './store';
export * as deepLink from './deepLink';
export * as globalShortcut from './globalShortcut';
export * as updater from './updater';
export * as menu from './menu';
export * as tray from './tray';
export {
  currentLabel,
  getAllWindows,
  getCurrentWindow,
  getWindow,
  toLogical,
  Window,
  WINDOW_FRAME_GLOBAL,
  windowFrame,
} from './window';
export { DRAG_EVENTS } from './window';
export type {
  DragDropEvent,
  Effects,
  LogicalPosition,
  LogicalSize,
  PhysicalSize,
  WindowControl,
  WindowFrame,
} from './window';
export {
  createWebviewWindow,
  WebviewWindow,
  webviewCreatedEvent,
  webviewErrorEvent,
} from './webview';
export type { WebviewWindowOptions } from './webview';
export * as app from './app';
export * as process from './process';
export * as os from './os';
export * as dialog from './dialog';
export type {
  DialogFilter,
  OpenDialogOptions,
  SaveDialogOptions,
  MessageDialogOptions,
} from './dialog';
export * as notification from './notification';
export * as autostart from './autostart';
export * as commands from './commands';
export { writeLog, LOG_LEVEL } from './log';
export type { LogLevelName } from './log';
