export { Icon, type IconProps } from './Icon';
export { iconNames, iconUrl, type IconName } from './names';
