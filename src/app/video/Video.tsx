import { ToolTab, type ToolTabProps } from '../ToolTab';
import { VIDEO_TOOLS } from './tools';

/** The Video tab: its tool menu and the tool shown. */
export function Video({ initialAction }: Omit<ToolTabProps, 'tools'>) {
  return <ToolTab tools={VIDEO_TOOLS} initialAction={initialAction} />;
}
