import { mountPage } from '../common/mountPage';
import { ensureHasOwn } from '../common/startPage';
import { startTrayPage } from './start';
import { Tray } from './Tray';

ensureHasOwn();
void startTrayPage(() => mountPage(<Tray />));
