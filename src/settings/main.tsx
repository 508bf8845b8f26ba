import { mountPage } from '../common/mountPage';
import { Settings } from './Settings';

mountPage(<Settings />);
