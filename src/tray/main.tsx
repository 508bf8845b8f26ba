import { mountPage } from '../common/mountPage';
import { Tray } from './Tray';

mountPage(<Tray />);
