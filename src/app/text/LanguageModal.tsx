import { useState } from 'react';
import { Radio, Select } from '../../common/controls';
import { languages } from '../../common/languages';
import { TONES, type LanguageKey, type Tone } from './languageList';

export interface LanguageModalProps {
  /** The entry being edited; none adds a new one. */
  entry?: LanguageKey;
  onClose: () => void;
  onSubmit: (chosen: { code: string; tone: Tone }) => void;
}

const ITEMS = languages.map(({ label, code }) => ({ label, value: code }));

/** The dialog that adds a translation language or changes one, over a dimmed window. */
export function LanguageModal({ entry, onClose, onSubmit }: LanguageModalProps) {
  const [code, setCode] = useState(entry?.code ?? '');
  const [tone, setTone] = useState<Tone>(entry?.tone ?? 'Standard');
  const editing = entry !== undefined;
  return (
    <div className="language-modal-backdrop" onClick={onClose} data-language-modal="">
      <div
        className="language-modal"
        role="dialog"
        aria-modal="true"
        onClick={(event) => event.stopPropagation()}
      >
        <div className="flex items-center justify-between">
          <h2 className="text-sm font-semibold">{editing ? 'Edit' : 'Add'} language</h2>
          <button
            type="button"
            className="flex-center size-6 rounded-md text-white/60 hover:bg-white/10 hover:text-white"
            aria-label="Close"
            onClick={onClose}
          >
            ✕
          </button>
        </div>
        <label className="flex flex-col gap-1 text-xs text-white/70">
          Translate to
          {/* A field of the dialog's width: the chosen name at its start, the chevrons at its end. */}
          <div className="rounded-md border border-white/10 bg-white/5 px-2 py-1.5 text-sm text-white">
            <Select
              label="Select language"
              items={ITEMS}
              value={code}
              class="w-full text-left [text-align-last:left]"
              onchange={(value) => setCode(String(value))}
            />
          </div>
        </label>
        <div className="flex flex-col gap-2 text-xs text-white/70">
          Tone of voice
          <div className="flex gap-4">
            {TONES.map((name) => (
              <Radio
                key={name}
                label={name}
                value={name}
                group={tone}
                onGroupChange={(value) => setTone(value as Tone)}
              />
            ))}
          </div>
        </div>
        <button
          type="button"
          className="process-button w-full"
          disabled={code === ''}
          onClick={() => onSubmit({ code, tone })}
          data-submit-language=""
        >
          {editing ? 'Update language' : 'Add language'}
        </button>
      </div>
    </div>
  );
}
