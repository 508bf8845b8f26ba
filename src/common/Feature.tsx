import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { FeatureFrame, type FilesHandler } from './featureFrame';

export interface FeatureProps {
  /** The tool's id; also the name of its intake event. */
  name: string;
  /** The tool's preset ids, heard as further intake events. */
  actions?: readonly string[];
  /** The tool's intake routine; tools without one hear their events and ignore them. */
  onFiles?: FilesHandler;
  children?: ReactNode;
}

/**
 * The frame of a tool panel: it hands routed and dropped files to the tool and announces
 * `feature-ready` shortly after the tool is on screen.
 */
export function Feature({ name, actions, onFiles, children }: FeatureProps) {
  const handler = useRef(onFiles);
  useLayoutEffect(() => {
    handler.current = onFiles;
  });

  // Compared by content: a caller's new array of the same ids must not register anew.
  const actionKey = JSON.stringify(actions ?? []);
  useLayoutEffect(() => {
    // Created here rather than during rendering, so that a render React throws away (or runs
    // twice in development) leaves no listener behind.
    const frame = new FeatureFrame({
      name,
      actions: JSON.parse(actionKey) as string[],
      handler: () => handler.current,
    });
    frame.mounted();
    return () => frame.dispose();
  }, [name, actionKey]);

  return (
    <div className="relative flex flex-col w-full h-full" data-tool={name}>
      {children}
    </div>
  );
}
