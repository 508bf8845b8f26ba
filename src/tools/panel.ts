// What every tool panel receives from its tab.
import type { CatalogueEntry } from './catalogue';

export interface ToolPanelProps {
  readonly tool: CatalogueEntry;
  /** The id the tab shows: the tool's own id, or one of its presets. */
  readonly action: string;
}
