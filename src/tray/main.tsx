import { offerToAutomation } from '../common/automation';
import { mountPage } from '../common/mountPage';
import { ensureHasOwn } from '../common/startPage';
import { downloadLib, downloadWebp } from './lib/commands/toolLibrary';
import { startTrayPage } from './start';
import { Tray } from './Tray';

ensureHasOwn();
offerToAutomation('toolLibrary', { downloadLib, downloadWebp });
void startTrayPage(() => mountPage(<Tray />));
