import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import { cn } from '../cn';
import { createHoverIntent } from './hoverIntent';
import { placeBeside, splitPlacement, type Placement, type Position, type Side } from './placement';

export interface TooltipProps {
  /** The trigger: what the bubble explains. */
  children: ReactNode;
  /** The bubble's text. */
  content: string;
  placement?: Placement;
  openDelay?: number;
  closeDelay?: number;
  /** Whether pressing on the trigger closes the bubble. */
  closeOnPointerDown?: boolean;
  /** Draw the bubble here so that its fade runs; without it the bubble just appears and goes. */
  forceVisible?: boolean;
  class?: string;
}

/** Space between trigger and bubble; it belongs to the bubble's hover area. */
const GAP = 6;
const FADE_MS = 100;

const paddingSide: Record<Side, keyof CSSProperties> = {
  top: 'paddingBottom',
  bottom: 'paddingTop',
  left: 'paddingRight',
  right: 'paddingLeft',
};

/** A text bubble shown while the pointer rests on its content. */
export function Tooltip({
  children,
  content,
  placement = 'top',
  openDelay = 0,
  closeDelay = 0,
  closeOnPointerDown = false,
  forceVisible = true,
  class: className,
}: TooltipProps) {
  const [open, setOpen] = useState(false);
  const [mounted, setMounted] = useState(false);
  const [shown, setShown] = useState(false);
  const [position, setPosition] = useState<Position | null>(null);
  const trigger = useRef<HTMLDivElement>(null);
  const bubble = useRef<HTMLDivElement>(null);

  const intent = useMemo(
    () => createHoverIntent({ openDelay, closeDelay }, setOpen),
    [openDelay, closeDelay],
  );
  useEffect(() => () => intent.dispose(), [intent]);

  // Mount, then show on the next frame so the fade has a start; hide, then unmount after it.
  useEffect(() => {
    if (open) {
      setMounted(true);
      if (!forceVisible) {
        setShown(true);
        return;
      }
      const frame = requestAnimationFrame(() => setShown(true));
      return () => cancelAnimationFrame(frame);
    }
    setShown(false);
    if (!forceVisible) {
      setMounted(false);
      return;
    }
    const timer = setTimeout(() => setMounted(false), FADE_MS);
    return () => clearTimeout(timer);
  }, [open, forceVisible]);

  useLayoutEffect(() => {
    if (!mounted || trigger.current === null || bubble.current === null) return;
    const anchor = trigger.current.getBoundingClientRect();
    const face = bubble.current.getBoundingClientRect();
    const vertical = splitPlacement(placement).side;
    const alongHeight = vertical === 'top' || vertical === 'bottom';
    const size = {
      width: face.width + (alongHeight ? 0 : GAP),
      height: face.height + (alongHeight ? GAP : 0),
    };
    const viewport = { width: window.innerWidth, height: window.innerHeight };
    setPosition(placeBeside(placement, anchor, size, viewport));
  }, [mounted, placement, content]);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') intent.close();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [open, intent]);

  const side = position?.side ?? splitPlacement(placement).side;
  const wrapperStyle: CSSProperties = {
    transform: position === null ? undefined : `translate(${position.x}px, ${position.y}px)`,
    visibility: position === null ? 'hidden' : undefined,
    transition: forceVisible ? undefined : 'none',
    [paddingSide[side]]: GAP,
  };

  return (
    <>
      <div
        ref={trigger}
        className={cn('ui-tooltip-trigger', className)}
        onPointerEnter={intent.enter}
        onPointerLeave={intent.leave}
        onFocus={intent.enter}
        onBlur={intent.close}
        onPointerDown={closeOnPointerDown ? intent.close : undefined}
      >
        {children}
      </div>
      {mounted &&
        createPortal(
          <div
            role="tooltip"
            className="ui-tooltip"
            data-open={shown ? '' : undefined}
            style={wrapperStyle}
            onPointerEnter={intent.enter}
            onPointerLeave={intent.leave}
          >
            <div ref={bubble} className="ui-tooltip-bubble">
              <p>{content}</p>
            </div>
          </div>,
          document.body,
        )}
    </>
  );
}
