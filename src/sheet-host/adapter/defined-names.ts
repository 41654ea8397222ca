// A file's defined names handed to the component inside the record, as its own resource entry. Set one
// by one through the component's command, each name walked every formula of the workbook to update
// references: on a workbook with many formulas and a few dozen names that took half a minute.
import { sheetIndexForScope } from '../../file/load-rules';
import type { DefinedNameRecord, ResourceEntry, WorkbookSnapshot } from '../../file/snapshot-types';

export const DEFINED_NAME_RESOURCE = 'SHEET_DEFINED_NAME_PLUGIN';
// The component's scope value for a name that belongs to the whole workbook.
const WORKBOOK_SCOPE = 'AllDefaultWorkbook';

interface ComponentName {
  id: string;
  name: string;
  formulaOrRefString: string;
  comment?: string;
  hidden?: boolean;
  localSheetId: string;
}

function parseNameMap(data: unknown): Record<string, ComponentName> {
  if (typeof data !== 'string' || data === '') return {};
  try {
    const map = JSON.parse(data) as unknown;
    return map && typeof map === 'object' && !Array.isArray(map) ? (map as Record<string, ComponentName>) : {};
  } catch {
    return {};
  }
}

// Changes the record in place. Names the component's own entry already holds (a native file carries
// both) keep that entry's form; a name without text or formula is left out.
export function definedNamesIntoResources(workbook: WorkbookSnapshot): void {
  const names = workbook.definedNames;
  if (!Array.isArray(names) || names.length === 0) return;
  const resources: ResourceEntry[] = Array.isArray(workbook.resources) ? workbook.resources : (workbook.resources = []);
  const existing = resources.find((entry) => entry?.name === DEFINED_NAME_RESOURCE);
  const map = parseNameMap(existing?.data);
  const taken = new Set(Object.values(map).map((entry) => entry?.name));
  const order = Array.isArray(workbook.sheetOrder) ? workbook.sheetOrder : Object.keys(workbook.sheets ?? {});
  names.forEach((entry: DefinedNameRecord, index) => {
    if (!entry || typeof entry.name !== 'string' || entry.name === '' || taken.has(entry.name)) return;
    if (typeof entry.formulaOrRefString !== 'string' || entry.formulaOrRefString === '') return;
    let id = `file-name-${index}`;
    while (id in map) id += '-';
    const scope = sheetIndexForScope(entry.localSheetId, order.length);
    map[id] = {
      id,
      name: entry.name,
      formulaOrRefString: entry.formulaOrRefString,
      ...(typeof entry.comment === 'string' && entry.comment !== '' ? { comment: entry.comment } : {}),
      ...(entry.hidden === true ? { hidden: true } : {}),
      localSheetId: scope === null ? WORKBOOK_SCOPE : order[scope],
    };
    taken.add(entry.name);
  });
  const data = JSON.stringify(map);
  if (existing) existing.data = data;
  else resources.push({ name: DEFINED_NAME_RESOURCE, data });
}
