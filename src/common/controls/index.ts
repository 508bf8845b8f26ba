export { CustomSelect, type CustomSelectProps } from './CustomSelect';
export type { Item } from './item';
export { Radio, type RadioProps } from './Radio';
export { Select, type SelectProps, type SelectValue } from './Select';
export { Toggle, type ToggleProps } from './Toggle';
export { Tooltip, type TooltipProps } from './Tooltip';
export type { Placement } from './placement';
