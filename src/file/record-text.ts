// The JSON text each record was parsed from, while the record lives: the formula worker can read the
// text itself instead of the window writing the workbook out again.
const texts = new WeakMap<object, string>();

export function parseRecord<T>(text: string): T {
  const record = JSON.parse(text) as T;
  if (record && typeof record === 'object') texts.set(record, text);
  return record;
}

export function recordText(record: unknown): string | undefined {
  return record && typeof record === 'object' ? texts.get(record) : undefined;
}
