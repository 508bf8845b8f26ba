import { mountPage } from '../common/mountPage';
import { Report } from './Report';

mountPage(<Report />);
