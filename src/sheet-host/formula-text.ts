// What crosses to the formula worker as text. The thread boundary copies an object tree node by node:
// a 100,000-row workbook took the window's main thread about five seconds to copy, while its JSON text
// is written in one and crosses as a single string. Both sides of the worker use these.

// A payload sent as text is wrapped in a record with this one key, which no workbook or mutation has.
export const TEXT_KEY = '__tovalsJsonText';

// Mutations whose parameters can hold a whole sheet's worth of cells or formulas.
export const BULKY_MUTATIONS: ReadonlySet<string> = new Set([
  'formula.mutation.set-formula-data',
  'sheet.mutation.set-range-values',
]);

export interface InstanceParams {
  unitID: string;
  type: number;
  snapshot: unknown;
}

export interface MutationParams {
  mutationInfo: { id: string; params?: unknown; [key: string]: unknown };
}

interface TextPayload {
  [TEXT_KEY]: string;
  // Set when the text is the file's record as read, before the window's preparation for the grid.
  unprepared?: boolean;
}

function asText(value: unknown): TextPayload {
  return { [TEXT_KEY]: JSON.stringify(value) };
}

function isTextPayload(value: unknown): value is TextPayload {
  return !!value && typeof value === 'object' && typeof (value as Record<string, unknown>)[TEXT_KEY] === 'string';
}

function fromText(value: unknown): unknown {
  return isTextPayload(value) ? JSON.parse(value[TEXT_KEY]) : value;
}

export function encodeInstance(params: InstanceParams): InstanceParams {
  return { ...params, snapshot: asText(params.snapshot) };
}

// The file's own record text, as the reader produced it: sent instead of writing the workbook out
// again. The worker prepares it as the window prepared its copy.
export function encodeRecordText(params: InstanceParams, text: string): InstanceParams {
  return { ...params, snapshot: { [TEXT_KEY]: text, unprepared: true } };
}

export function decodeInstance(params: InstanceParams, prepare: (record: unknown) => void = () => {}): InstanceParams {
  if (!isTextPayload(params.snapshot)) return params;
  const snapshot = fromText(params.snapshot);
  if (params.snapshot.unprepared && snapshot && typeof snapshot === 'object') {
    prepare(snapshot);
    // The unit is known by the id the window gave it.
    (snapshot as Record<string, unknown>).id = params.unitID;
  }
  return { ...params, snapshot };
}

export function encodeMutation(params: MutationParams): MutationParams {
  const info = params.mutationInfo;
  if (!info || !BULKY_MUTATIONS.has(info.id) || info.params === undefined) return params;
  return { ...params, mutationInfo: { ...info, params: asText(info.params) } };
}

export function decodeMutation(params: MutationParams): MutationParams {
  const info = params?.mutationInfo;
  if (!info || !isTextPayload(info.params)) return params;
  return { ...params, mutationInfo: { ...info, params: fromText(info.params) } };
}
