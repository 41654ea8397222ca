// Following a link to another web site from a cell. Only the four schemes the host will hand to the
// operating system are opened; anything else (script schemes, ftp, bare host names) is dropped.
import { hasBridge, invoke } from '../host/bridge';

const ALLOWED_SCHEMES = /^(https?|mailto|file):/i;

export interface ExternalLinkDeps {
  hasBridge(): boolean;
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
  openWindow(url: string): void;
}

const defaultDeps: ExternalLinkDeps = {
  hasBridge,
  invoke,
  openWindow: (url) => {
    window.open(url, '_blank', 'noopener,noreferrer');
  },
};

export function isAllowedExternalLink(url: string): boolean {
  return ALLOWED_SCHEMES.test(url);
}

export async function openExternalLink(url: string, deps: ExternalLinkDeps = defaultDeps): Promise<void> {
  if (!isAllowedExternalLink(url)) {
    console.warn(`Tovals: refused to open a link with an unsupported scheme: ${url}`);
    return;
  }
  if (!deps.hasBridge()) {
    deps.openWindow(url);
    return;
  }
  try {
    await deps.invoke('open_url', { url });
  } catch (reason) {
    console.warn(`Tovals: could not open ${url}: ${String(reason)}`);
  }
}
