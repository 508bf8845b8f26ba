import { ToolTab, type ToolTabProps } from '../ToolTab';
import { MISC_TOOLS } from './tools';

/** The Misc tab: its tool menu and the tool shown. */
export function Misc({ initialAction }: Omit<ToolTabProps, 'tools'>) {
  return <ToolTab tools={MISC_TOOLS} initialAction={initialAction} />;
}
