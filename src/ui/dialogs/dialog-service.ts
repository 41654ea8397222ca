// The dialog service: handlers ask one question at a time and wait for the answer; the window shows
// the one pending request. (Placeholder shape; the dialogs themselves live in BasicDialogs.)
export interface PromptOptions {
  title: string;
  message?: string;
  initialValue?: string;
  placeholder?: string;
  isPassword?: boolean;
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
  initialColor: string;
}

export interface BasicDialogApi {
  prompt(options: PromptOptions): Promise<string | null>;
  confirm(options: ConfirmOptions): Promise<boolean>;
  alert(options: AlertOptions): Promise<void>;
  colorPicker(options: ColorPickerOptions): Promise<string | null>;
}

// `answer` empties the slot and resumes the waiting caller.
export type PendingDialog =
  | { kind: 'prompt'; options: PromptOptions; answer: (value: string | null) => void }
  | { kind: 'confirm'; options: ConfirmOptions; answer: (value: boolean) => void }
  | { kind: 'alert'; options: AlertOptions; answer: () => void }
  | { kind: 'colorPicker'; options: ColorPickerOptions; answer: (value: string | null) => void };

export function createDialogService(setPending: (pending: PendingDialog | null) => void): BasicDialogApi {
  void setPending;
  throw new Error('dialog service not built yet');
}
