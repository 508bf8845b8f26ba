import { Tooltip } from '../../common/controls';
import { Icon, type IconName } from '../../common/icons';
import { cn } from '../../common/cn';

export interface PaneAction {
  readonly label?: string;
  readonly icon?: IconName;
  readonly tooltip?: string;
  readonly disabled: boolean;
  readonly onclick: () => void;
}

export interface TextPaneProps {
  title: string;
  /** Shown over the pane while it holds no text. */
  placeholder: string;
  /** The length the counter shows. */
  length: number;
  /** The pane's text as an editor the user types into. */
  editor?: { value: string; onchange: (value: string) => void };
  /** The pane's text, shown as it is: never read as markup. */
  text?: string;
  /** A request is under way: the pane is covered. */
  busy?: boolean;
  /** Why the last request failed. */
  failure?: string;
  actions: readonly PaneAction[];
  /** The main button of the pane's foot. */
  run?: { label: string; disabled: boolean; onclick: () => void };
}

function ActionButton({ action }: { action: PaneAction }) {
  const button = (
    <button
      type="button"
      className="text-pane-action"
      disabled={action.disabled}
      aria-label={action.tooltip ?? action.label}
      onClick={action.onclick}
      data-action={action.label ?? action.tooltip}
    >
      {action.icon === undefined ? null : <Icon name={action.icon} size={14} />}
      {action.label}
    </button>
  );
  return action.tooltip === undefined ? (
    button
  ) : (
    <Tooltip content={action.tooltip} placement="top">
      {button}
    </Tooltip>
  );
}

/** One of the two panes: its title, its text, and a foot with the counter and its buttons. */
export function TextPane(props: TextPaneProps) {
  const empty = props.editor === undefined ? props.text === '' : props.length === 0;
  return (
    <section className="text-pane" data-text-pane={props.title}>
      <h2 className="text-pane-title">{props.title}</h2>
      <div className="text-pane-body">
        {props.editor === undefined ? (
          <div className="text-pane-text" data-revised="">
            {props.text}
          </div>
        ) : (
          <textarea
            className="text-pane-text"
            value={props.editor.value}
            spellCheck={false}
            onChange={(event) => props.editor?.onchange(event.currentTarget.value)}
            data-editor=""
          />
        )}
        {empty && props.busy !== true ? (
          <div className="text-pane-placeholder">{props.placeholder}</div>
        ) : null}
        {props.busy === true ? (
          <div className="text-pane-cover" data-processing="">
            <Icon name="loader" size={24} class="animate-spin" />
            Processing...
          </div>
        ) : null}
      </div>
      {props.failure === undefined ? null : (
        // The whole sentence, on two lines where the pane is narrow.
        <div
          className="line-clamp-2 px-1 text-xs text-red-400"
          title={props.failure}
          data-failure=""
        >
          {props.failure}
        </div>
      )}
      <div className="text-pane-foot">
        <span className="text-xs text-white/50" data-counter="">
          {props.length} / 5,000
        </span>
        <div className="flex items-center gap-2">
          {props.actions.map((action) => (
            <ActionButton key={action.label ?? action.tooltip} action={action} />
          ))}
          {props.run === undefined ? null : (
            <button
              type="button"
              className={cn('text-pane-run', props.run.disabled && 'opacity-50')}
              disabled={props.run.disabled}
              onClick={props.run.onclick}
              data-run=""
            >
              {props.run.label}
            </button>
          )}
        </div>
      </div>
    </section>
  );
}
