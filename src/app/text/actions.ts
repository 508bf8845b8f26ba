// The Text tool's actions: the seven rewrites and the translation, with what each asks of the
// AI text service.
import type { IconName } from '../../common/icons';
import { toActionType } from '../../common/signals';
import { languageLabel, type Tone } from './languageList';

export const TEXT_ACTIONS = [
  'fix-grammar',
  'improve-writing',
  'make-it-punchier',
  'condense',
  'expand-elaborate',
  'improve-structure',
  'make-it-positive',
  'translate',
] as const;

export type TextAction = (typeof TEXT_ACTIONS)[number];

interface Rewrite {
  readonly id: Exclude<TextAction, 'translate'>;
  readonly title: string;
  readonly icon: IconName;
  readonly runLabel: string;
  readonly instruction: string;
}

/** The rewrites, in the order of the column's group "Original". */
export const REWRITES: readonly Rewrite[] = [
  {
    id: 'fix-grammar',
    title: 'Fix Grammar',
    icon: 'checklist-sparkle',
    runLabel: 'Fix Grammar',
    instruction:
      'Correct any grammar, spelling, and punctuation errors in the following text while maintaining its original tone and meaning.',
  },
  {
    id: 'improve-writing',
    title: 'Improve Writing',
    icon: 'text-sparkle',
    runLabel: 'Improve Writing',
    instruction: 'Enhance the clarity, coherence, and overall quality of the following text.',
  },
  {
    id: 'make-it-punchier',
    title: 'Make it punchier',
    icon: 'pencil-sparkle',
    runLabel: 'Make it Punchier',
    instruction: 'Make the following text more engaging and impactful.',
  },
  {
    id: 'condense',
    title: 'Condense',
    icon: 'text-arrow-up',
    runLabel: 'Condense',
    instruction: 'Make the following text more concise and to the point.',
  },
  {
    id: 'expand-elaborate',
    title: 'Expand & Elaborate',
    icon: 'text-arrow-down',
    runLabel: 'Expand',
    instruction: 'Expand and elaborate on the following text, providing more detail and depth.',
  },
  {
    id: 'improve-structure',
    title: 'Improve structure',
    icon: 'text-sparkle',
    runLabel: 'Improve Structure',
    instruction: 'Improve the organization and flow of the following text.',
  },
  {
    id: 'make-it-positive',
    title: 'Make it positive',
    icon: 'feather-sparkle',
    runLabel: 'Make it Positive',
    instruction: 'Make the following text more positive.',
  },
];

/** The system message of every request. */
export const SYSTEM_MESSAGE =
  'You are an expert assistant that specializes in text transformation. Depending on the selected option, you will either correct grammar, improve writing, make the text punchier, condense it, expand and elaborate, improve structure, make it more positive or translate it. Maintain the original tone and meaning as much as possible. Do not include markup or explanations.';

/** A target language as the column selects it. */
export interface SelectedLanguage {
  readonly code: string;
  readonly tone: Tone | null;
}

/** The run button's label; empty for an action outside the table. */
export function runLabelOf(action: string): string {
  if (action === 'translate') return 'Translate';
  return REWRITES.find((rewrite) => rewrite.id === action)?.runLabel ?? '';
}

/** The instruction of a translation, naming the tone when the language has one. */
export const translateInstruction = (language: SelectedLanguage): string =>
  `Translate the following text to ${languageLabel(language.code)} language` +
  (language.tone === null ? '' : ` with a ${language.tone} tone`) +
  '.';

/** The instruction of `action`; empty for an action outside the table. */
export function getCompletionPrompt(action: string, language?: SelectedLanguage): string {
  if (action === 'translate') return language === undefined ? '' : translateInstruction(language);
  return REWRITES.find((rewrite) => rewrite.id === action)?.instruction ?? '';
}

/** What the user message holds: the instruction, a line feed, one space and the text as typed. */
export const userMessage = (instruction: string, text: string): string =>
  `${instruction}\n ${text}`;

/** The usage signal's name of an action: "MAKE_IT_PUNCHIER". */
export const actionTypeOf = (action: string): string => toActionType(action);
