// What Apply does with the text of a prompt: an empty answer is never handed back.
export type PromptCheck = { ok: true; value: string } | { ok: false; error: string };

export const REQUIRED_ERROR = 'Required';

export function checkPromptValue(text: string, validate?: (value: string) => string | null | undefined): PromptCheck {
  const value = text.trim();
  if (value === '') return { ok: false, error: REQUIRED_ERROR };
  const error = validate?.(value);
  if (error) return { ok: false, error };
  return { ok: true, value };
}
