import { describe, expect, it, vi } from 'vitest';
import { openExternalLink, type ExternalLinkDeps } from './external-link';

function fakeDeps(bridge: boolean, invokeResult: Promise<unknown> = Promise.resolve(null)) {
  return {
    hasBridge: vi.fn(() => bridge),
    invoke: vi.fn((_name: string, _args: Record<string, unknown>) => invokeResult),
    openWindow: vi.fn((_url: string) => {}),
  } satisfies ExternalLinkDeps;
}

describe('openExternalLink', () => {
  it.each([
    'ftp://files.example.com/a.zip',
    'javascript:alert(1)',
    'JavaScript:alert(1)',
    'data:text/html,<b>x</b>',
    'www.example.com',
    'example.com/page',
    ' https://example.com',
    '',
  ])('refuses %j and calls nothing', async (url) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    for (const deps of [fakeDeps(true), fakeDeps(false)]) {
      await openExternalLink(url, deps);
      expect(deps.invoke).not.toHaveBeenCalled();
      expect(deps.openWindow).not.toHaveBeenCalled();
    }
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });

  it.each(['https://example.com', 'HTTPS://EXAMPLE.COM/A', 'http://x.test', 'Mailto:someone@example.com', 'FILE:///C:/docs/a.pdf'])(
    'opens %s through open_url with a bridge and in a new context without',
    async (url) => {
      const bridged = fakeDeps(true);
      await openExternalLink(url, bridged);
      expect(bridged.invoke).toHaveBeenCalledWith('open_url', { url });
      expect(bridged.openWindow).not.toHaveBeenCalled();

      const plain = fakeDeps(false);
      await openExternalLink(url, plain);
      expect(plain.openWindow).toHaveBeenCalledWith(url);
      expect(plain.invoke).not.toHaveBeenCalled();
    },
  );

  it('only logs a failing open_url', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const deps = fakeDeps(true, Promise.reject('could not open https://x.test: no handler'));
    await expect(openExternalLink('https://x.test', deps)).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('no handler'));
    warn.mockRestore();
  });

  it('opens without opener or referrer by default in a plain browser', async () => {
    const open = vi.fn();
    vi.stubGlobal('window', { open });
    await openExternalLink('https://example.com/docs');
    expect(open).toHaveBeenCalledWith('https://example.com/docs', '_blank', 'noopener,noreferrer');
    vi.unstubAllGlobals();
  });
});
