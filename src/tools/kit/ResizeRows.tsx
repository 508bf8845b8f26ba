import { Toggle } from '../../common/controls';
import { prefillResize, type ResizeOptions } from './pictures';
import { PreferenceRow } from './Preferences';
import type { JobRunner } from './runner';
import { ResizeConfig } from './ResizeConfig';

/**
 * The "Resize" switch and, while resizing applies, the method and value rows. Switching on and
 * changing the method propose the value from the listed pictures.
 */
export function ResizeRows<O extends ResizeOptions>({
  tool,
  options,
  toggle = true,
  applies,
}: {
  tool: JobRunner<O>;
  options: O;
  /** Shows the switch (Resize Image always resizes and has none). */
  toggle?: boolean;
  applies: (options: O) => boolean;
}) {
  const set = (change: Partial<ResizeOptions>) => {
    tool.setOptions(change as Partial<O>);
    prefillResize(tool, applies);
  };
  return (
    <>
      {toggle ? (
        <PreferenceRow label="Resize">
          <Toggle value={options.resize} onchange={(resize) => set({ resize })} />
        </PreferenceRow>
      ) : null}
      {applies(options) ? (
        <ResizeConfig
          method={options.resizeMethod}
          value={options.resizeMax}
          onmethod={(resizeMethod) => set({ resizeMethod })}
          onchange={(resizeMax) => tool.setOptions({ resizeMax } as Partial<O>)}
        />
      ) : null}
    </>
  );
}
