import { describe, expect, it } from 'vitest';
import { createDialogService, type PendingDialog } from './dialog-service';

const QUESTION = { title: 'Unsaved Changes', message: 'Save?', primaryLabel: 'Save', secondaryLabel: "Don't Save" };

function serviceWithSlot() {
  const slot: { current: PendingDialog | null; history: (PendingDialog | null)[] } = { current: null, history: [] };
  const api = createDialogService((pending) => {
    slot.current = pending;
    slot.history.push(pending);
  });
  return { api, slot };
}

describe('dialog service', () => {
  it.each([
    ['prompt', (s: ReturnType<typeof serviceWithSlot>) => s.api.prompt({ title: 'Rename Sheet' }), 'Sheet2'],
    ['confirm', (s: ReturnType<typeof serviceWithSlot>) => s.api.confirm({ title: 'Delete Sheet', message: 'Sure?' }), true],
    ['alert', (s: ReturnType<typeof serviceWithSlot>) => s.api.alert({ title: 'Note', message: 'Done' }), undefined],
    ['colorPicker', (s: ReturnType<typeof serviceWithSlot>) => s.api.colorPicker({ title: 'Tab Color', initialColor: 'FFFFB050' }), 'FF00B050'],
    ['question', (s: ReturnType<typeof serviceWithSlot>) => s.api.question(QUESTION), 'secondary'],
  ] as const)('%s: shows the request, hands back the answer and empties the slot', async (kind, ask, given) => {
    const service = serviceWithSlot();
    const answered = ask(service);
    expect(service.slot.current?.kind).toBe(kind);
    (service.slot.current!.answer as (value: unknown) => void)(given);
    await expect(answered).resolves.toBe(given);
    expect(service.slot.current).toBeNull();
  });

  it('keeps the options it was given for the dialog to show', () => {
    const { api, slot } = serviceWithSlot();
    const validate = (value: string) => (value.length > 31 ? 'too long' : null);
    void api.prompt({ title: 'Rename Sheet', initialValue: 'Sheet1', validate });
    expect(slot.current).toMatchObject({ kind: 'prompt', options: { title: 'Rename Sheet', initialValue: 'Sheet1', validate } });
  });

  it.each([
    ['prompt', (s: ReturnType<typeof serviceWithSlot>) => s.api.prompt({ title: 'First' }), null],
    ['confirm', (s: ReturnType<typeof serviceWithSlot>) => s.api.confirm({ title: 'First', message: '' }), false],
    ['alert', (s: ReturnType<typeof serviceWithSlot>) => s.api.alert({ title: 'First', message: '' }), undefined],
    ['colorPicker', (s: ReturnType<typeof serviceWithSlot>) => s.api.colorPicker({ title: 'First', initialColor: 'FF000000' }), null],
    ['question', (s: ReturnType<typeof serviceWithSlot>) => s.api.question(QUESTION), 'cancel'],
  ] as const)('a replaced %s request is answered as cancelled and the newer one stays shown', async (_kind, ask, cancelled) => {
    const service = serviceWithSlot();
    const first = ask(service);
    const second = service.api.confirm({ title: 'Second', message: 'Still here?' });
    await expect(first).resolves.toBe(cancelled);
    expect(service.slot.current?.options.title).toBe('Second');

    (service.slot.current!.answer as (value: boolean) => void)(true);
    await expect(second).resolves.toBe(true);
    expect(service.slot.current).toBeNull();
  });

  it('ignores a late or repeated answer: the first answer wins and a newer request is not removed', async () => {
    const { api, slot } = serviceWithSlot();
    const first = api.prompt({ title: 'First' });
    const firstRequest = slot.current!;
    void api.prompt({ title: 'Second' });
    (firstRequest.answer as (value: string | null) => void)('late');
    await expect(first).resolves.toBeNull();
    expect(slot.current?.options.title).toBe('Second');

    const second = slot.current!;
    (second.answer as (value: string | null) => void)('a');
    (second.answer as (value: string | null) => void)('b');
    expect(slot.history.filter((entry) => entry === null)).toHaveLength(1);
  });

  it('gives each request its own id, so a replacing dialog starts afresh', () => {
    const { api, slot } = serviceWithSlot();
    void api.prompt({ title: 'Same' });
    const first = slot.current!.id;
    void api.prompt({ title: 'Same' });
    expect(slot.current!.id).not.toBe(first);
  });
});
