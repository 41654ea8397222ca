import { createContext, useContext } from 'react';
import type { BasicDialogApi } from './dialog-service';

export type {
  BasicDialogApi,
  PendingDialog,
  PromptOptions,
  ConfirmOptions,
  AlertOptions,
  ColorPickerOptions,
  QuestionOptions,
  QuestionAnswer,
} from './dialog-service';
export { createDialogService } from './dialog-service';

export const DialogContext = createContext<BasicDialogApi | null>(null);

export function useDialogs(): BasicDialogApi {
  const api = useContext(DialogContext);
  if (!api) throw new Error('useDialogs needs a DialogContext provider');
  return api;
}
