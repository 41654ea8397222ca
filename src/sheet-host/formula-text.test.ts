import { describe, expect, test } from 'vitest';
import { decodeInstance, decodeMutation, encodeInstance, encodeMutation, encodeRecordText, TEXT_KEY } from './formula-text';
import { offerRecordText, textRemote, type RemoteInstance } from './formula-sync';

const workbook = {
  id: 'wb',
  sheets: { s1: { id: 's1', cellData: { 0: { 0: { v: 1, t: 2 }, 1: { f: '=A1*2', v: 2 } }, 3: { 2: { v: 'text', s: null } } } } },
};

describe('text across the formula worker', () => {
  test('a workbook crosses as one string and is read back as it was', () => {
    const sent = encodeInstance({ unitID: 'wb', type: 2, snapshot: workbook });
    expect(Object.keys(sent.snapshot as object)).toEqual([TEXT_KEY]);
    expect(typeof (sent.snapshot as Record<string, unknown>)[TEXT_KEY]).toBe('string');
    expect(decodeInstance(sent)).toEqual({ unitID: 'wb', type: 2, snapshot: workbook });
  });

  test.each([
    ['formula.mutation.set-formula-data', true],
    ['sheet.mutation.set-range-values', true],
    ['sheet.mutation.set-worksheet-row-height', false],
  ])('the mutation %s goes as text: %s', (id, asText) => {
    const params = { unitId: 'wb', cellValue: { 0: { 0: { v: 5 } } } };
    const sent = encodeMutation({ mutationInfo: { id, params } });
    expect(typeof (sent.mutationInfo.params as Record<string, unknown>)[TEXT_KEY] === 'string').toBe(asText);
    expect(decodeMutation(sent)).toEqual({ mutationInfo: { id, params } });
  });

  test('what the page never encoded passes the worker untouched', () => {
    const plain = { unitID: 'wb', type: 2, snapshot: workbook };
    expect(decodeInstance(plain)).toBe(plain);
    const mutation = { mutationInfo: { id: 'sheet.mutation.set-range-values', params: { [TEXT_KEY]: 42 } } };
    expect(decodeMutation(mutation)).toBe(mutation);
  });

  test('the wrapped remote sends text and keeps the order and answers of the calls', async () => {
    const calls: string[] = [];
    const remote: RemoteInstance = {
      whenReady: async () => true,
      createInstance: async (params) => (calls.push(`create ${typeof (params.snapshot as Record<string, unknown>)[TEXT_KEY]}`), true),
      disposeInstance: async (params) => (calls.push(`dispose ${params.unitID}`), true),
      syncMutation: async (params, options) => (calls.push(`sync ${params.mutationInfo.id} ${JSON.stringify(options)}`), false),
    };
    const wrapped = textRemote(remote);
    expect(await wrapped.createInstance({ unitID: 'wb', type: 2, snapshot: workbook })).toBe(true);
    expect(await wrapped.syncMutation({ mutationInfo: { id: 'sheet.mutation.set-range-values', params: {} } }, { onlyLocal: true })).toBe(false);
    expect(await wrapped.disposeInstance({ unitID: 'wb' })).toBe(true);
    expect(calls).toEqual(['create string', 'sync sheet.mutation.set-range-values {"onlyLocal":true}', 'dispose wb']);
  });

  test("the file's own text goes instead of a copy, is prepared in the worker and takes the window's unit id", () => {
    const text = JSON.stringify({ id: 'file-id', sheets: { s1: { id: 's1', cellData: { 0: { 0: { v: 3 } } } } } });
    const sent = encodeRecordText({ unitID: 'wb', type: 2, snapshot: workbook }, text);
    expect((sent.snapshot as Record<string, unknown>)[TEXT_KEY]).toBe(text);
    const prepared: unknown[] = [];
    const back = decodeInstance(sent, (record) => prepared.push(structuredClone(record)));
    expect(prepared).toEqual([JSON.parse(text)]);
    expect(back.snapshot).toEqual({ ...JSON.parse(text), id: 'wb' });
  });

  test('an offered text is used once, and only for the workbook it was offered for', async () => {
    const sent: unknown[] = [];
    const remote: RemoteInstance = {
      whenReady: async () => true,
      createInstance: async (params) => (sent.push(params.snapshot), true),
      disposeInstance: async () => true,
      syncMutation: async () => true,
    };
    const wrapped = textRemote(remote);
    offerRecordText('other', '{"id":"other"}');
    await wrapped.createInstance({ unitID: 'wb', type: 2, snapshot: workbook });
    offerRecordText('wb', '{"id":"wb"}');
    await wrapped.createInstance({ unitID: 'wb', type: 2, snapshot: workbook });
    await wrapped.createInstance({ unitID: 'wb', type: 2, snapshot: workbook });
    const texts = sent.map((snapshot) => (snapshot as Record<string, string>)[TEXT_KEY]);
    expect(texts).toEqual([JSON.stringify(workbook), '{"id":"wb"}', JSON.stringify(workbook)]);
  });
});
