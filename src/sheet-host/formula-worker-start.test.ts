import { afterEach, describe, expect, it, vi } from 'vitest';
import { startFormulaWorker } from './formula-worker-start';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('startFormulaWorker', () => {
  it('answers null, so the page calculates itself, where no worker can start', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.stubGlobal('Worker', undefined);
    expect(startFormulaWorker(() => { throw new Error('never called'); })).toBeNull();
    vi.stubGlobal('Worker', class {});
    expect(startFormulaWorker(() => { throw new DOMException('refused', 'SecurityError'); })).toBeNull();
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('could not start'), expect.anything());
  });

  it('hands back the started worker and reports its failures', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.stubGlobal('Worker', class {});
    const target = new EventTarget();
    const worker = Object.assign(target, { terminate() {} }) as unknown as Worker;
    expect(startFormulaWorker(() => worker)).toBe(worker);
    target.dispatchEvent(Object.assign(new Event('error'), { message: 'script failed to load' }));
    expect(error).toHaveBeenCalledWith('Tovals: the formula worker failed:', 'script failed to load');
  });
});
