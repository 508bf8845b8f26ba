import type { Ref } from 'react';
import { MenuEntry } from './MenuEntry';
import { MenuSeparator } from './MenuSeparator';
import type { MenuItem } from './menu';
import { VersionLine } from './VersionLine';

export interface TrayMenuProps {
  readonly items: readonly MenuItem[];
  readonly version: string | undefined;
  /** The container, whose height the window takes. */
  readonly containerRef?: Ref<HTMLDivElement>;
}

export function TrayMenu({ items, version, containerRef }: TrayMenuProps) {
  return (
    <div ref={containerRef} className="tray-container" data-menu="">
      <ul className="tray-menu">
        {items.map((item, index) => {
          if (item === 'separator') return <MenuSeparator key={`separator-${index}`} />;
          if (item === 'version') return <VersionLine key="version" version={version} />;
          return <MenuEntry key={item.id} entry={item} />;
        })}
      </ul>
    </div>
  );
}
