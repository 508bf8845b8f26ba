// SVG Optimize: the optimizer's fixed settings.
import { optimize, type Config } from 'svgo/browser';
import { commonDefaults, type CommonOptions } from '../../kit/jobs';

export const SVG_OPTIMIZE_DEFAULTS: CommonOptions = commonDefaults('-optimized');

/** Passes until a pass no longer shortens the text; the default set, then the viewBox rule. */
export const OPTIMIZER: Config = {
  multipass: true,
  plugins: ['preset-default', 'removeViewBox'],
};

export const optimizeSvg = (text: string): string => optimize(text, OPTIMIZER).data;
