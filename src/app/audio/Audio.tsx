import { ToolTab, type ToolTabProps } from '../ToolTab';
import { AUDIO_TOOLS } from './tools';

/** The Audio tab: its tool menu and the tool shown. */
export function Audio({ initialAction }: Omit<ToolTabProps, 'tools'>) {
  return <ToolTab tools={AUDIO_TOOLS} initialAction={initialAction} />;
}
