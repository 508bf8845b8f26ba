import { EmptyPane } from './EmptyPane';
import { ToolTab } from './ToolTab';
import { TAB_TOOLS } from './lib/tools';
import { Settings } from './settings/Settings';
import { TextTool } from './text/TextTool';

export interface TabPaneProps {
  /** The selected tab; a name of no tab shows nothing. */
  tab: string;
  /** The tool the tab starts at; only the tab shown first gets one. */
  initialAction?: string;
  /** Whether this user may see the Text tab. */
  withText: boolean;
}

/** The component of the selected tab. */
export function TabPane({ tab, initialAction, withText }: TabPaneProps) {
  switch (tab) {
    case 'image':
    case 'video':
    case 'audio':
    case 'pdf':
    case 'misc':
      return <ToolTab tools={TAB_TOOLS[tab]} initialAction={initialAction} />;
    case 'text':
      return withText ? <TextTool /> : <EmptyPane name="none" />;
    case 'settings':
      return <Settings />;
    default:
      return null;
  }
}
