// SVG Optimize: its options. The optimizer's settings live with the engine's drawing work.
import { commonDefaults, type CommonOptions } from '../../kit/jobs';

export const SVG_OPTIMIZE_DEFAULTS: CommonOptions = commonDefaults('-optimized');
