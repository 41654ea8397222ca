// The dialog service: handlers ask one question at a time and wait for the answer; the window shows
// the one pending request, and answering it empties the slot.
export interface PromptOptions {
  title: string;
  message?: string;
  initialValue?: string;
  placeholder?: string;
  isPassword?: boolean;
  /** Gets the trimmed value; answers an error text to keep the dialog open. */
  validate?: (value: string) => string | null | undefined;
}

export interface ConfirmOptions {
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
}

export interface AlertOptions {
  title: string;
  message: string;
}

export interface ColorPickerOptions {
  title: string;
  message?: string;
  /** ARGB hex without a number sign, e.g. "FF4472C4". */
  initialColor: string;
}

// A question with three answers: the main one, another way on, or neither (Cancel, Escape).
export interface QuestionOptions {
  title: string;
  message: string;
  primaryLabel: string;
  secondaryLabel: string;
  cancelLabel?: string;
}

export type QuestionAnswer = 'primary' | 'secondary' | 'cancel';

export interface BasicDialogApi {
  prompt(options: PromptOptions): Promise<string | null>;
  confirm(options: ConfirmOptions): Promise<boolean>;
  alert(options: AlertOptions): Promise<void>;
  colorPicker(options: ColorPickerOptions): Promise<string | null>;
  question(options: QuestionOptions): Promise<QuestionAnswer>;
}

// `answer` empties the slot and resumes the waiting caller; `id` tells one request from the next, so
// a replaced dialog starts with fresh field state.
export type PendingDialog =
  | { kind: 'prompt'; options: PromptOptions; answer: (value: string | null) => void; id?: number }
  | { kind: 'confirm'; options: ConfirmOptions; answer: (value: boolean) => void; id?: number }
  | { kind: 'alert'; options: AlertOptions; answer: () => void; id?: number }
  | { kind: 'colorPicker'; options: ColorPickerOptions; answer: (value: string | null) => void; id?: number }
  | { kind: 'question'; options: QuestionOptions; answer: (value: QuestionAnswer) => void; id?: number };

type Kind = PendingDialog['kind'];
type RequestOf<K extends Kind> = Extract<PendingDialog, { kind: K }>;
type AnswerOf<K extends Kind> = Parameters<RequestOf<K>['answer']>[0];

export function createDialogService(setPending: (pending: PendingDialog | null) => void): BasicDialogApi {
  let shown: PendingDialog | null = null;
  // Answers the shown request as cancelled; set while a request is shown.
  let cancelShown: (() => void) | null = null;
  let nextId = 1;

  function ask<K extends Kind>(kind: K, options: RequestOf<K>['options'], cancelled: AnswerOf<K>): Promise<AnswerOf<K>> {
    return new Promise<AnswerOf<K>>((resolve) => {
      let settled = false;
      const request = {
        kind,
        options,
        id: nextId++,
        answer: (value?: AnswerOf<K>) => {
          if (settled) return;
          settled = true;
          // A replaced request must not empty the slot its successor now holds.
          if (shown === request) {
            shown = null;
            cancelShown = null;
            setPending(null);
          }
          resolve(value as AnswerOf<K>);
        },
      } as unknown as RequestOf<K>;

      const replaced = cancelShown;
      shown = request;
      cancelShown = () => (request.answer as (value: AnswerOf<K>) => void)(cancelled);
      setPending(request);
      // Callers never overlap on purpose; if one does, the older caller hears "cancelled" rather
      // than waiting for ever.
      replaced?.();
    });
  }

  return {
    prompt: (options) => ask('prompt', options, null),
    confirm: (options) => ask('confirm', options, false),
    alert: (options) => ask('alert', options, undefined),
    colorPicker: (options) => ask('colorPicker', options, null),
    question: (options) => ask('question', options, 'cancel'),
  };
}
