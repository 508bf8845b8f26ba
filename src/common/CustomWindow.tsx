import { useEffect, useState, type MouseEvent, type ReactNode } from 'react';
import { app, getCurrentWindow, windowFrame } from '../framework';
import { controlSides, type ControlSides } from './windowControls';
import { WindowControls } from './WindowControls';
import './CustomWindow.css';

export interface CustomWindowProps {
  /** Shown centred in the header, followed by the program's version once it is known. */
  title?: string;
  /** Leaves out the header, and with it the strip that moves the window. */
  noHeader?: boolean;
  /** Controls at the header's left. */
  actions?: ReactNode;
  children?: ReactNode;
}

/**
 * The page frame of every window: a rounded, translucent dark panel with a drag header. Where
 * the page's header stands in for the window's title bar, it carries the window's buttons on
 * the sides the desktop's button layout names.
 */
export function CustomWindow({ title, noHeader = false, actions, children }: CustomWindowProps) {
  const version = useVersion();
  const [controls] = useState(() => controlSides(windowFrame()));
  return (
    <div className="custom-window">
      {noHeader ? null : (
        <WindowHeader title={title} version={version} actions={actions} controls={controls} />
      )}
      <div className="custom-window-body">{children}</div>
    </div>
  );
}

export interface WindowHeaderProps {
  title?: string;
  version?: string;
  actions?: ReactNode;
  /** The window's buttons at the header's start and end; none by default. */
  controls?: ControlSides;
}

/** The 27-pixel strip by which the window is moved; a double click maximizes it. */
export function WindowHeader({ title, version, actions, controls }: WindowHeaderProps) {
  return (
    <div
      className="custom-window-header"
      data-drag-region=""
      onMouseDown={startDragging}
      onDoubleClick={toggleMaximize}
    >
      {title === undefined ? null : (
        <span className="custom-window-title">
          {version === undefined ? title : `${title} - ${version}`}
        </span>
      )}
      {controls === undefined ? null : <WindowControls controls={controls.start} side="start" />}
      {actions === undefined ? null : <div className="custom-window-actions">{actions}</div>}
      {controls === undefined ? null : <WindowControls controls={controls.end} side="end" />}
    </div>
  );
}

/**
 * Whether a press starts moving the window: the primary button's first press only, so the
 * second press of a double click is left to the maximize toggle.
 */
export function pressStartsDrag(button: number, clicks: number): boolean {
  return button === 0 && clicks <= 1;
}

const INTERACTIVE = 'button, a, input, select, textarea, [role="button"]';

function onControl(event: MouseEvent<HTMLElement>): boolean {
  return event.target instanceof Element && event.target.closest(INTERACTIVE) !== null;
}

function startDragging(event: MouseEvent<HTMLElement>): void {
  if (!pressStartsDrag(event.button, event.detail) || onControl(event)) return;
  void getCurrentWindow()
    .startDragging()
    .catch(() => undefined);
}

function toggleMaximize(event: MouseEvent<HTMLElement>): void {
  if (onControl(event)) return;
  void getCurrentWindow()
    .internalToggleMaximize()
    .catch(() => undefined);
}

/** The program's version, once the native side has answered; a failed question leaves none. */
function useVersion(): string | undefined {
  const [version, setVersion] = useState<string>();
  useEffect(() => {
    let live = true;
    app.getVersion().then(
      (answer) => {
        if (live) setVersion(answer);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}
