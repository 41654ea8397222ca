// Requests the window makes of the page: a file to open (the command line, a second launch, a drop on
// the window) and the close button. The host calls `window.__tovalsHostRequest` and counts the request
// as taken when it answers true; requests made before the page listened come with `hostRequests`.
import { shell } from './bridge';

export type HostRequest = { kind: 'open'; path: string; error?: string } | { kind: 'close' };

export interface HostRequestHandlers {
  open(path: string, refusal: string | undefined): void;
  close(): void;
}

declare global {
  interface Window {
    __tovalsHostRequest?: (request: unknown) => boolean;
  }
}

export function parseHostRequest(value: unknown): HostRequest | null {
  if (!value || typeof value !== 'object') return null;
  const request = value as Record<string, unknown>;
  if (request.kind === 'close') return { kind: 'close' };
  if (request.kind === 'open' && typeof request.path === 'string' && request.path !== '') {
    return typeof request.error === 'string' && request.error !== ''
      ? { kind: 'open', path: request.path, error: request.error }
      : { kind: 'open', path: request.path };
  }
  return null;
}

function dispatch(request: HostRequest, handlers: HostRequestHandlers): void {
  if (request.kind === 'open') handlers.open(request.path, request.error);
  else handlers.close();
}

// Answers a function that stops listening.
export function listenToHost(handlers: HostRequestHandlers): () => void {
  const receive = (value: unknown): boolean => {
    const request = parseHostRequest(value);
    if (!request) {
      console.warn('Tovals: ignored a malformed request from the window', value);
      return false;
    }
    // Taken at once; the work (a question, a load) goes on after the host has its answer.
    window.setTimeout(() => dispatch(request, handlers), 0);
    return true;
  };
  window.__tovalsHostRequest = receive;
  shell
    .hostRequests()
    .then((waiting) => waiting.forEach(receive))
    .catch((reason: unknown) => console.warn(`Tovals: could not take the window's requests: ${String(reason)}`));
  return () => {
    if (window.__tovalsHostRequest === receive) delete window.__tovalsHostRequest;
  };
}
