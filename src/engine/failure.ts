// How an engine job fails: one value from the native side's answer to the row that shows it.
// It keeps what the program reported (its exit code, the signal that ended it, its error
// output) beside the text the user reads, so a caller decides by the kind and the code and
// never by reading the text.

export type FailureKind =
  /** The program could not start: refused by the window's grants, missing, not executable. */
  | 'start'
  /** It ended with an exit code other than 0. */
  | 'exit'
  /** A signal ended it. */
  | 'signal'
  /** It ended with 0 but wrote to its error output where that counts as failing. */
  | 'output'
  /** The user stopped the job. */
  | 'cancelled'
  /** Any other step: a file operation, or a check of the engine's own. */
  | 'step';

/**
 * What the engine found out went wrong, beyond how a program ended: the sentence a user reads
 * is chosen by it (see failureSentence.ts).
 */
export type Problem =
  /** The input is damaged, or is not what its name says. */
  | 'damaged'
  /** The input has more pixels than anything here decodes. */
  | 'too-large'
  /** The input cannot be read (no permission). */
  | 'unreadable'
  /** The input is gone since it was listed. */
  | 'gone'
  /** The output folder refuses new files. */
  | 'folder-denied'
  /** The output folder does not exist. */
  | 'folder-missing'
  /** The disk (of the output or of the temporary folder) is full. */
  | 'no-space'
  /** The output's name is longer than the file system takes. */
  | 'name-too-long'
  /** The program needed more memory or time than it is given. */
  | 'limits'
  /** The work made nothing worth keeping (an empty drawing). */
  | 'empty';

/** What a program reported when it ended. */
export interface ProgramEnd {
  readonly code: number | null;
  readonly signal: number | null;
  readonly stderr: string;
}

const NO_END: ProgramEnd = { code: null, signal: null, stderr: '' };

/**
 * A failed job or step. `message` is the text the user reads; `kind`, `program` and `end` say
 * what happened, and survive every wrapping on the way to the row.
 */
export class RunFailure extends Error {
  override readonly name = 'RunFailure';

  private constructor(
    readonly kind: FailureKind,
    message: string,
    readonly end: ProgramEnd,
    /** The program that failed, when a program did. */
    readonly program: string | undefined,
    /** Its text inside another failure's text. */
    private readonly nested: string,
    /** What went wrong, when the engine could tell. */
    readonly problem?: Problem,
    /** A text meant for the user as it stands (a tool's own sentence). */
    readonly shown?: string,
  ) {
    super(message);
  }

  /** The exit code of the program that failed; null when none ended with one. */
  get code(): number | null {
    return this.end.code;
  }

  /** How this failure reads as the cause inside another failure's text. */
  get causeText(): string {
    return this.nested;
  }

  /** A program that ended without success, in the words it ended with. */
  static ofProgram(
    program: string,
    kind: FailureKind,
    message: string,
    end: ProgramEnd,
    problem?: Problem,
  ) {
    return new RunFailure(kind, message, end, program, message, problem);
  }

  /**
   * A failure whose cause the engine knows: `detail` is what the program or the file service
   * said (for the log and the row's tooltip); what `cause` says about a program stays with it.
   */
  static problem(problem: Problem, detail: string, cause?: unknown): RunFailure {
    const from = cause instanceof RunFailure ? cause : undefined;
    return new RunFailure(
      from?.kind ?? 'step',
      detail,
      from?.end ?? NO_END,
      from?.program,
      detail,
      problem,
    );
  }

  /** A failure the user reads in the tool's own words; `detail` goes to the log. */
  static shown(text: string, detail = text): RunFailure {
    return new RunFailure('step', detail, NO_END, undefined, detail, undefined, text);
  }

  /**
   * A step of the engine that failed. Inside another failure's text it reads "Error: " and
   * the message; what `cause` says about a program stays with it.
   */
  static step(message: string, cause?: unknown): RunFailure {
    const from = cause instanceof RunFailure ? cause : undefined;
    return new RunFailure(
      from?.kind ?? 'step',
      message,
      from?.end ?? NO_END,
      from?.program,
      `Error: ${message}`,
      from?.problem,
      from?.shown,
    );
  }

  /**
   * An operation's failure: `prefix` followed by the cause's text, kept as it reads when it is
   * nested in turn. What `cause` says about a program stays with it.
   */
  static of(prefix: string, cause?: unknown): RunFailure {
    const from = cause instanceof RunFailure ? cause : undefined;
    const message = cause === undefined ? prefix : `${prefix}${causeText(cause)}`;
    return new RunFailure(
      from?.kind ?? 'step',
      message,
      from?.end ?? NO_END,
      from?.program,
      message,
      from?.problem,
      from?.shown,
    );
  }

  /** The same failure, with what went wrong where it did not say yet. */
  withProblem(problem: Problem): RunFailure {
    if (this.problem !== undefined) return this;
    return new RunFailure(
      this.kind,
      this.message,
      this.end,
      this.program,
      this.nested,
      problem,
      this.shown,
    );
  }

  /** The job was stopped by the user. */
  static cancelled(): RunFailure {
    return new RunFailure('cancelled', 'Stopped', NO_END, undefined, 'Stopped');
  }

  /**
   * Anything a job threw, as a failure: a failure stays as it is; a native command's rejection
   * (a plain text) and every other value become a failed step with that text.
   */
  static from(failure: unknown): RunFailure {
    if (failure instanceof RunFailure) return failure;
    const message = failure instanceof Error ? failure.message : String(failure);
    return new RunFailure('step', message, NO_END, undefined, causeText(failure));
  }
}

/**
 * The text of a cause inside another failure's text: a native command's rejection and an
 * operation's failure as they read, an error the engine raised as "Error: " and its message.
 */
export function causeText(failure: unknown): string {
  if (failure instanceof RunFailure) return failure.causeText;
  return String(failure);
}

/** Whether `failure` is the user's stop rather than a fault. */
export const isCancelled = (failure: unknown): boolean =>
  failure instanceof RunFailure && failure.kind === 'cancelled';
