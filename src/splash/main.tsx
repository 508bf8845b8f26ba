import { mountPage } from '../common/mountPage';
import { Splash } from './Splash';

mountPage(<Splash />);
