import { describe, expect, it } from 'vitest';
import { CALCULATION_SETTING_KEY, engineCalculationOn } from './calc-setting';

const stored = (value: string | null) => ({ getItem: (key: string) => (key === CALCULATION_SETTING_KEY ? value : null) });

describe('engineCalculationOn', () => {
  it.each([
    ['nothing stored', stored(null), true],
    ['ours asked for', stored('engine'), true],
    ["the component's asked for", stored('component'), false],
    ['an unknown word', stored('fast'), true],
    ['no web storage', undefined, true],
  ])('%s', (_case, storage, expected) => {
    expect(engineCalculationOn(storage)).toBe(expected);
  });

  it('keeps to ours when web storage refuses to be read', () => {
    const refusing = {
      getItem: (): string | null => {
        throw new Error('denied');
      },
    };
    expect(engineCalculationOn(refusing)).toBe(true);
  });
});
