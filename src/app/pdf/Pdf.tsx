import { ToolTab, type ToolTabProps } from '../ToolTab';
import { PDF_TOOLS } from './tools';

/** The PDF tab: its tool menu and the tool shown. */
export function Pdf({ initialAction }: Omit<ToolTabProps, 'tools'>) {
  return <ToolTab tools={PDF_TOOLS} initialAction={initialAction} />;
}
