import { expect, test } from 'vitest';
import { parseRecord, takeRecordText } from './record-text';

test('the text a record was parsed from is handed out once; other values have none', () => {
  const text = '{"id":"wb","sheets":{}}';
  const record = parseRecord<Record<string, unknown>>(text);
  expect(record).toEqual({ id: 'wb', sheets: {} });
  expect(takeRecordText(record)).toBe(text);
  expect(takeRecordText(record)).toBeUndefined();
  expect(takeRecordText(parseRecord('42'))).toBeUndefined();
  expect(takeRecordText({})).toBeUndefined();
  expect(() => parseRecord('{')).toThrow(SyntaxError);
});
