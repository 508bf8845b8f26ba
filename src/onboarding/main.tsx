import { mountPage } from '../common/mountPage';
import { Onboarding } from './Onboarding';

mountPage(<Onboarding />);
