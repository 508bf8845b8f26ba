// Turning thrown values into message text, and the fixed ids of reported failures.

/** The message of an error object, else the value's text form ("undefined", "null", "42"). */
export function getErrorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

/** The names under which failures that the user does not see are reported. */
export type ErrorId =
  | 'InitializationError'
  | 'EventListenersError'
  | 'UpdateCheckError'
  | 'OnReadyError'
  | 'NotificationPermissionError'
  | 'OnboardingWindowError'
  | 'OnboardingError'
  | 'DeepLinkError'
  | 'MenuDeepLinkError'
  | 'OpenVantorelError'
  | 'UnknownToolError'
  | 'TelegramError'
  | 'SaveNameError'
  | 'ReportSubmissionFailed'
  | 'SystemReportFailed'
  | 'ErrorUploadingAttachments';
