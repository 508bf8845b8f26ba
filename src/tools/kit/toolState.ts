// A tool's data at page level: it outlives the panel (switching tool or tab unmounts the panel
// but keeps its files, options and last result), and the panel redraws on every change.
import { useSyncExternalStore } from 'react';

export class ToolState<S extends object> {
  private state: S;
  private readonly listeners = new Set<() => void>();

  constructor(initial: S) {
    this.state = initial;
  }

  get(): S {
    return this.state;
  }

  /** Replaces the named fields; a function receives the current state. */
  set(patch: Partial<S> | ((state: S) => Partial<S>)): void {
    const change = typeof patch === 'function' ? patch(this.state) : patch;
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}

/** The tool's current data; the component redraws when it changes. */
export function useToolState<S extends object>(state: ToolState<S>): S {
  return useSyncExternalStore(state.subscribe, () => state.get());
}
