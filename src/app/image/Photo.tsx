import { ToolTab, type ToolTabProps } from '../ToolTab';
import { PHOTO_TOOLS } from './tools';

/** The Image tab: its tool menu and the tool shown. */
export function Photo({ initialAction }: Omit<ToolTabProps, 'tools'>) {
  return <ToolTab tools={PHOTO_TOOLS} initialAction={initialAction} />;
}
