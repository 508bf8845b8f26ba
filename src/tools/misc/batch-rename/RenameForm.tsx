import { Select } from '../../../common/controls';
import { NumberInput } from '../../kit/NumberInput';
import { PreferenceRow } from '../../kit/Preferences';
import { TagsInput } from '../../kit/TagsInput';
import { changeOptions } from './batchRenameTool';
import {
  ACTIONS,
  FILE_NUMBER,
  MAX_DIGITS,
  MIN_DIGITS,
  TEMPLATES,
  type RenameOptions,
} from './preview';

const field =
  'min-w-0 flex-1 rounded-md border border-white/10 bg-white/5 px-2 py-1 text-xs outline-none focus-within:border-primary';

function TextField({ value, onchange }: { value: string; onchange: (value: string) => void }) {
  return (
    <input
      type="text"
      className={field}
      value={value}
      placeholder="Type here..."
      spellCheck={false}
      onChange={(event) => onchange(event.currentTarget.value)}
      data-rename-input=""
    />
  );
}

/** The action and what it needs: a text with its templates, or words. */
export function RenameForm({ options }: { options: RenameOptions }) {
  const { action, input, match } = options;
  const addsText = action === 'add_prefix' || action === 'add_suffix';
  const withTemplates = addsText || action === 'replace_text';
  return (
    <>
      <PreferenceRow label="Action">
        <Select
          label="Select action"
          items={ACTIONS}
          value={action}
          onchange={(value) => {
            if (value !== '') changeOptions({ action: value });
          }}
        />
      </PreferenceRow>
      {addsText ? (
        <PreferenceRow label={action === 'add_prefix' ? 'Prefix' : 'Suffix'}>
          <TextField value={input} onchange={(value) => changeOptions({ input: value })} />
        </PreferenceRow>
      ) : null}
      {action === 'remove_text' || action === 'replace_text' ? (
        <PreferenceRow label={action === 'remove_text' ? 'Words to remove' : 'Words to replace'}>
          <TagsInput value={match} onchange={(words) => changeOptions({ match: words })} />
        </PreferenceRow>
      ) : null}
      {action === 'replace_text' ? (
        <PreferenceRow label="Replace with">
          <TextField value={input} onchange={(value) => changeOptions({ input: value })} />
        </PreferenceRow>
      ) : null}
      {input.includes(FILE_NUMBER) ? (
        <PreferenceRow
          label={
            <span className="flex flex-col">
              Number of digits
              <span className="text-xs text-white/50">(min: 1, max: 10)</span>
            </span>
          }
        >
          <NumberInput
            value={options.digits}
            min={MIN_DIGITS}
            max={MAX_DIGITS}
            width={110}
            onchange={(digits) => changeOptions({ digits })}
          />
        </PreferenceRow>
      ) : null}
      {withTemplates ? (
        <li className="flex-col items-stretch! gap-2">
          <span className="text-xs text-white/60">Templates</span>
          <div className="flex flex-wrap gap-2">
            {TEMPLATES.map((template) => (
              <button
                key={template.token}
                type="button"
                className="tag px-2 py-0.5 text-xs text-white/80 hover:bg-white/10"
                onClick={() => changeOptions({ input: input + template.token })}
                data-template={template.token}
              >
                {template.label}
              </button>
            ))}
          </div>
        </li>
      ) : null}
    </>
  );
}
