import { EmptyPane } from './EmptyPane';
import { Audio } from './audio/Audio';
import { Misc } from './misc/Misc';
import { Pdf } from './pdf/Pdf';
import { Photo } from './image/Photo';
import { Video } from './video/Video';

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
      return <Photo initialAction={initialAction} />;
    case 'video':
      return <Video initialAction={initialAction} />;
    case 'audio':
      return <Audio initialAction={initialAction} />;
    case 'pdf':
      return <Pdf initialAction={initialAction} />;
    case 'misc':
      return <Misc initialAction={initialAction} />;
    case 'text':
      return <EmptyPane name={withText ? 'text' : 'none'} />;
    case 'settings':
      return <EmptyPane name="settings" />;
    default:
      return null;
  }
}
