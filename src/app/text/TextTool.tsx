import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { getConstantValue } from '../../common/constants';
import { getErrorMessage } from '../../common/errors';
import { FEATURE_READY_EVENT } from '../../common/featureFrame';
import { error, info } from '../../common/log';
import { serviceSetting } from '../../common/serviceSettings';
import { sendSignal } from '../../common/signals';
import { useSubscriptions } from '../../common/useSubscriptions';
import { emit, listen } from '../../framework';
import { actionTypeOf, getCompletionPrompt, runLabelOf, type SelectedLanguage } from './actions';
import { writeClipboard } from './clipboard';
import { requestCompletion } from './completion';
import { TextColumn } from './TextColumn';
import { TextPane } from './TextPane';
import { readTextRequest, TEXT_EVENT } from './textEvent';

/** How often a translation asked for before the languages are loaded looks for one. */
const LANGUAGE_POLL_MS = 100;
const NOTICE_MS = 2000;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The Text tab: the column of actions and languages, the text as typed and as revised. */
export function TextTool() {
  const [action, setAction] = useState<string>('fix-grammar');
  const [language, setLanguage] = useState<SelectedLanguage>();
  const [editor, setEditor] = useState('');
  const [revised, setRevised] = useState('');
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string>();
  const [copied, setCopied] = useState(false);
  const key = useRef<Promise<string | null>>(Promise.resolve(null));
  // What a running request reads after its awaits: the language selected by then.
  const current = useRef({ language, mounted: true });
  useLayoutEffect(() => {
    current.current.language = language;
  }, [language]);

  useEffect(() => {
    current.current.mounted = true;
    key.current = getConstantValue('OPEN_API_KEY').catch(() => null);
    void key.current.then(() => emit(FEATURE_READY_EVENT));
    return () => {
      current.current.mounted = false;
    };
  }, []);

  const executeCompletion = useCallback(async (forAction: string, text: string) => {
    setRunning(true);
    try {
      // A translation waits for the column to select a language once its list is loaded.
      while (forAction === 'translate' && current.current.language === undefined) {
        if (!current.current.mounted) return;
        await sleep(LANGUAGE_POLL_MS);
      }
      const reply = await requestCompletion({
        address: serviceSetting('AI_TEXT_URL'),
        key: await key.current,
        instruction: getCompletionPrompt(forAction, current.current.language),
        text,
      });
      if (!current.current.mounted) return;
      setRevised(reply.content);
      setFailure(undefined);
      void sendSignal('VANTOREL', {
        actionType: actionTypeOf(forAction),
        tokenCount: reply.totalTokens,
      });
    } catch (failed) {
      error(`Error in executeCompletion: ${getErrorMessage(failed)}`);
      if (current.current.mounted) setFailure(getErrorMessage(failed));
    } finally {
      if (current.current.mounted) setRunning(false);
    }
  }, []);

  useSubscriptions(
    (subscriptions) => {
      subscriptions.add(
        listen<unknown>(TEXT_EVENT, ({ payload }) => {
          const request = readTextRequest(payload);
          if (request === undefined) return;
          setAction(request.action);
          if (request.text === undefined || request.text === '') return;
          setEditor(request.text);
          void executeCompletion(request.action, request.text);
        }),
      );
    },
    [executeCompletion],
  );

  const copy = (text: string) =>
    void writeClipboard(text).then(
      () => {
        info('Copied to clipboard');
        setCopied(true);
        setTimeout(() => current.current.mounted && setCopied(false), NOTICE_MS);
      },
      (failed: unknown) => error(`Could not copy to the clipboard: ${getErrorMessage(failed)}`),
    );

  const trimmed = editor.trim();
  return (
    <div className="text-tool" data-pane="text">
      <TextColumn
        action={action}
        language={language}
        onAction={setAction}
        onLanguage={(selected, chosen) => {
          setLanguage(selected);
          if (chosen) setAction('translate');
        }}
      />
      <div className="text-tool-panes">
        <TextPane
          title="Original"
          placeholder="No content to transform"
          length={trimmed.length}
          editor={{ value: editor, onchange: setEditor }}
          actions={[
            { label: 'Clean', onclick: () => setEditor(''), disabled: trimmed === '' },
            {
              label: 'Copy',
              tooltip: 'Copy to clipboard',
              onclick: () => copy(trimmed),
              disabled: trimmed === '',
            },
          ]}
          run={{
            label: runLabelOf(action),
            onclick: () => void executeCompletion(action, editor),
            disabled: trimmed === '',
          }}
        />
        <TextPane
          title="Revised"
          placeholder="Generate a revised version of the text"
          length={revised.length}
          text={revised}
          busy={running}
          failure={failure}
          actions={[
            {
              icon: 'refresh',
              tooltip: 'Regenerate',
              onclick: () => void executeCompletion(action, editor),
              disabled: revised === '',
            },
            {
              label: 'Copy',
              tooltip: 'Copy to clipboard',
              onclick: () => copy(revised),
              disabled: revised === '',
            },
          ]}
        />
      </div>
      {copied ? (
        <div className="text-tool-notice" role="status">
          Copied to clipboard
        </div>
      ) : null}
    </div>
  );
}
