// The JSON text each record was parsed from, while the record lives: the formula worker can read the
// text itself instead of the window writing the workbook out again.
const texts = new WeakMap<object, string>();

export function parseRecord<T>(text: string): T {
  const record = JSON.parse(text) as T;
  if (record && typeof record === 'object') texts.set(record, text);
  return record;
}

// Answers the text once: the component keeps the record for as long as the workbook is open, and the
// text (tens of megabytes for a large file) is not needed after the load.
export function takeRecordText(record: unknown): string | undefined {
  if (!record || typeof record !== 'object') return undefined;
  const text = texts.get(record);
  texts.delete(record);
  return text;
}
