// The resources list at the component's boundary: feature entries translated both ways, and entries
// the component does not know (which it drops on save) put back from the loaded list.
import {
  CONDITIONAL_FORMAT_RESOURCE,
  DATA_VALIDATION_RESOURCE,
  type ResourceEntry,
} from '../../file/snapshot-types';
import { cfDataFromComponent, cfDataToComponent } from './conditional-format';
import { validationDataFromComponent, validationDataToComponent } from './validation';

type RulesBySheet = Record<string, unknown>;

interface Translation {
  toComponent(data: RulesBySheet): RulesBySheet;
  fromComponent(data: RulesBySheet): RulesBySheet;
}

const TRANSLATIONS: Record<string, Translation> = {
  [CONDITIONAL_FORMAT_RESOURCE]: { toComponent: cfDataToComponent, fromComponent: cfDataFromComponent },
  [DATA_VALIDATION_RESOURCE]: { toComponent: validationDataToComponent, fromComponent: validationDataFromComponent },
};

function parseObject(text: unknown): RulesBySheet | null {
  if (typeof text !== 'string' || text === '') return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as RulesBySheet) : null;
  } catch {
    return null;
  }
}

// An entry whose data does not parse goes through untouched: the component ignores it as before.
function translateEntry(entry: ResourceEntry, direction: keyof Translation): ResourceEntry {
  const translation = entry && TRANSLATIONS[entry.name];
  if (!translation) return entry;
  const data = parseObject(entry.data);
  if (!data) return entry;
  return { ...entry, data: JSON.stringify(translation[direction](data)) };
}

export function resourcesToComponent(resources: unknown): unknown {
  if (!Array.isArray(resources)) return resources;
  return resources.map((entry: ResourceEntry) => translateEntry(entry, 'toComponent'));
}

export function resourcesFromComponent(resources: unknown): unknown {
  if (!Array.isArray(resources)) return resources;
  return resources.map((entry: ResourceEntry) => translateEntry(entry, 'fromComponent'));
}

// Appends every loaded entry whose name the saved list lacks, in the loaded order. The component
// writes an entry for each module it has, so a missing name is one it does not know.
export function restoreUnknownResources(saved: ResourceEntry[] | undefined, loaded: ResourceEntry[]): ResourceEntry[] {
  const result = Array.isArray(saved) ? [...saved] : [];
  const names = new Set(result.map((entry) => entry?.name));
  for (const entry of loaded) {
    if (!entry || typeof entry !== 'object' || typeof entry.name !== 'string' || names.has(entry.name)) continue;
    result.push(entry);
    names.add(entry.name);
  }
  return result;
}
