import { describe, expect, it } from 'vitest';
import { transferablesOf, unwrapResult } from './engine-protocol';

describe('unwrapResult', () => {
  it.each([
    ['JSON text success', '{"ok":true,"value":[{"name":"a.xml"}]}', { ok: true, value: [{ name: 'a.xml' }] }],
    ['JSON text failure', '{"ok":false,"error":"not a zip archive"}', { ok: false, error: 'not a zip archive' }],
    ['object failure', { ok: false, error: 'entry too large' }, { ok: false, error: 'entry too large' }],
    ['failure without text', { ok: false }, { ok: false, error: 'engine call failed' }],
  ])('reads a %s envelope', (_name, raw, expected) => {
    expect(unwrapResult(raw, 'envelope')).toEqual(expected);
  });

  it('reports text that is no envelope', () => {
    expect(unwrapResult('garbage', 'envelope')).toEqual({ ok: false, error: 'engine answered invalid JSON: garbage' });
    expect(unwrapResult('[1]', 'envelope').ok).toBe(false);
    expect(unwrapResult(undefined, 'envelope').ok).toBe(false);
  });

  it('copies bytes out of the engine heap', () => {
    const heap = new Uint8Array([1, 2, 3, 4, 5, 6]);
    const view = heap.subarray(2, 5);
    const outcome = unwrapResult({ ok: true, value: view }, 'envelope');
    heap.fill(0);
    expect(outcome).toEqual({ ok: true, value: new Uint8Array([3, 4, 5]) });
    expect((outcome as { value: Uint8Array }).value.buffer).not.toBe(heap.buffer);
  });

  it('passes raw values through', () => {
    expect(unwrapResult('1.3.0', 'raw')).toEqual({ ok: true, value: '1.3.0' });
    expect(unwrapResult(0xcbf43926, 'raw')).toEqual({ ok: true, value: 0xcbf43926 });
  });
});

describe('transferablesOf', () => {
  it('collects each underlying buffer once', () => {
    const buffer = new ArrayBuffer(8);
    const other = new Uint8Array(4);
    expect(transferablesOf([new Uint8Array(buffer, 0, 4), buffer, other, 'text', 3])).toEqual([buffer, other.buffer]);
  });
});
