import type { CSSProperties } from 'react';
import { cn } from '../cn';
import { iconUrl, type IconName } from './names';

export interface IconProps {
  name: IconName;
  /** Edge length in pixels; 16 when not given (a size utility class works too). */
  size?: number;
  /** Accessible name; without it the icon is decoration and hidden from assistive tools. */
  title?: string;
  class?: string;
}

/** One icon of the set, drawn in the current text colour. */
export function Icon({ name, size, title, class: className }: IconProps) {
  const mask = `url("${iconUrl(name)}")`;
  const style: CSSProperties = { maskImage: mask, WebkitMaskImage: mask };
  if (size !== undefined) {
    style.width = size;
    style.height = size;
  }
  return (
    <span
      className={cn('icon', className)}
      style={style}
      role={title === undefined ? undefined : 'img'}
      aria-label={title}
      aria-hidden={title === undefined ? true : undefined}
    />
  );
}
