export { bridge, invoke } from './core';
export type { FrameworkBridge, InvokeArgs } from './core';
export { emit, listen, once } from './event';
export type { EventCallback, FwEvent, UnlistenFn } from './event';
export { currentLabel } from './window';
