// Bridge commands and the engine reject with plain texts; everything else throws Error objects.
export function errorMessage(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
