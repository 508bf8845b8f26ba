import { useEffect, useRef, useState } from 'react';
import { info } from '../../common/log';
import { Navigation } from '../Navigation';
import type { MenuItem } from '../lib/menu';
import { REWRITES, type SelectedLanguage } from './actions';
import type { LanguageChoice } from './LanguageMenu';
import { LanguageRow } from './LanguageRow';
import { LanguageModal } from './LanguageModal';
import {
  addLanguage,
  deleteLanguage,
  moveLanguage,
  updateLanguage,
  type Language,
  type LanguageKey,
} from './languageList';
import { loadLanguages, saveLanguages } from './languageStore';

const REWRITE_MENU: readonly MenuItem[] = REWRITES.map(({ id, title, icon }) => ({
  value: id,
  title,
  icon,
}));

export interface TextColumnProps {
  action: string;
  language: SelectedLanguage | undefined;
  onAction: (action: string) => void;
  /** A language selected: by the load (`chosen` false) or by a click on its row. */
  onLanguage: (language: SelectedLanguage, chosen: boolean) => void;
}

/** The dialog: closed, adding, or editing one entry. */
type Dialog = { mode: 'closed' } | { mode: 'add' } | { mode: 'edit'; entry: LanguageKey };

/** The Text tool's left column: the rewrites, then the saved translation languages. */
export function TextColumn({ action, language, onAction, onLanguage }: TextColumnProps) {
  const [list, setList] = useState<readonly Language[]>([]);
  const [dialog, setDialog] = useState<Dialog>({ mode: 'closed' });
  const selectFirst = useRef(onLanguage);
  selectFirst.current = onLanguage;

  useEffect(() => {
    let live = true;
    void loadLanguages().then((loaded) => {
      if (!live) return;
      setList(loaded);
      const [first] = loaded;
      if (first !== undefined) selectFirst.current({ code: first.code, tone: first.tone }, false);
    });
    return () => {
      live = false;
    };
  }, []);

  const save = (next: readonly Language[]) => {
    setList(next);
    void saveLanguages(next).then(setList);
  };

  const onMenu = (entry: Language, choice: LanguageChoice) => {
    const key = { code: entry.code, tone: entry.tone };
    switch (choice) {
      case 'up':
      case 'down': {
        info(`Moving language ${choice}: ${entry.code}`);
        const moved = moveLanguage(list, key, choice);
        if (moved !== undefined) save(moved);
        return;
      }
      case 'delete':
        info(`Deleting language: ${entry.code}`);
        save(deleteLanguage(list, key));
        return;
      case 'edit':
        setDialog({ mode: 'edit', entry: key });
    }
  };

  const onSubmit = (chosen: LanguageKey) => {
    if (dialog.mode === 'edit') {
      info(`Updating language ${chosen.code} with tone ${String(chosen.tone)}`);
      const updated = updateLanguage(list, dialog.entry, chosen);
      setDialog({ mode: 'closed' });
      info('Language updated');
      save(updated);
    } else {
      info(`Adding language ${chosen.code} with tone ${String(chosen.tone)}`);
      const added = addLanguage(list, chosen);
      setDialog({ mode: 'closed' });
      info('Language added');
      save(added);
    }
  };

  return (
    <div className="text-column">
      <div className="navigation-group-title px-2 pt-3">Original</div>
      <Navigation value={action} menu={REWRITE_MENU} onChange={onAction} />
      <div className="flex items-center justify-between px-4 pt-1">
        <span className="navigation-group-title p-0">Translate</span>
        <button
          type="button"
          className="text-column-add"
          aria-label="Add language"
          onClick={() => setDialog({ mode: 'add' })}
          data-add-language=""
        >
          +
        </button>
      </div>
      <ul className="flex flex-col gap-0.5 px-2 pb-3" data-languages="">
        {list.length === 0 ? (
          <li className="flex justify-center py-2">
            <span className="size-4 animate-spin rounded-full border-2 border-white/20 border-t-white" />
          </li>
        ) : (
          list.map((entry, index) => (
            <LanguageRow
              key={`${index}-${entry.code}-${String(entry.tone)}`}
              entry={entry}
              active={
                action === 'translate' &&
                language?.code === entry.code &&
                language.tone === entry.tone
              }
              onSelect={() => onLanguage({ code: entry.code, tone: entry.tone }, true)}
              onMenu={(choice) => onMenu(entry, choice)}
            />
          ))
        )}
      </ul>
      {dialog.mode === 'closed' ? null : (
        <LanguageModal
          entry={dialog.mode === 'edit' ? dialog.entry : undefined}
          onClose={() => setDialog({ mode: 'closed' })}
          onSubmit={onSubmit}
        />
      )}
    </div>
  );
}
