import { flagFor } from '../../common/flags';
import { LanguageMenu, type LanguageChoice } from './LanguageMenu';
import { languageLabel, type Language } from './languageList';

/** One saved language: its flag, label and tone, and the menu of its changes. */
export function LanguageRow({
  entry,
  active,
  onSelect,
  onMenu,
}: {
  entry: Language;
  active: boolean;
  onSelect: () => void;
  onMenu: (choice: LanguageChoice) => void;
}) {
  const flag = flagFor(entry.code);
  return (
    <li
      className={`group navigation-item relative cursor-pointer ${active ? 'navigation-item-active' : ''}`}
      onClick={onSelect}
      data-language={entry.code}
      data-tone={entry.tone ?? ''}
      aria-current={active ? 'true' : undefined}
    >
      <span className="w-5 shrink-0 text-center">{flag}</span>
      <span className="truncate">{languageLabel(entry.code)}</span>
      {entry.tone === null || entry.tone === 'Standard' ? null : (
        <span className="tag shrink-0 px-1.5 text-xxs text-white/70">{entry.tone}</span>
      )}
      <LanguageMenu onChoose={onMenu} />
    </li>
  );
}
