import { describe, expect, test } from 'vitest';
import type { WorkbookSnapshot } from '../../file/snapshot-types';
import { DEFINED_NAME_RESOURCE, definedNamesIntoResources } from './defined-names';

function namesIn(record: WorkbookSnapshot) {
  const entry = record.resources?.find((resource) => resource.name === DEFINED_NAME_RESOURCE);
  return Object.values(JSON.parse(entry?.data ?? '{}') as Record<string, Record<string, unknown>>).map(({ id: _id, ...rest }) => rest);
}

describe("a file's defined names as the component's resource", () => {
  test('workbook and sheet scopes, comments and hidden names; empty and repeated names are left out', () => {
    const record: WorkbookSnapshot = {
      sheetOrder: ['s1', 's2'],
      sheets: { s1: {}, s2: {} },
      definedNames: [
        { name: 'Total', formulaOrRefString: 'Main!$D$4' },
        { name: 'Local', formulaOrRefString: 'Two!$A$1:$A$9', localSheetId: 2, comment: 'second sheet', hidden: true },
        { name: 'Beyond', formulaOrRefString: '=1', localSheetId: 7 },
        { name: '', formulaOrRefString: '=1' },
        { name: 'NoRef', formulaOrRefString: '' },
        { name: 'Total', formulaOrRefString: 'Other!$A$1' },
      ],
    };
    definedNamesIntoResources(record);
    expect(namesIn(record)).toEqual([
      { name: 'Total', formulaOrRefString: 'Main!$D$4', localSheetId: 'AllDefaultWorkbook' },
      { name: 'Local', formulaOrRefString: 'Two!$A$1:$A$9', comment: 'second sheet', hidden: true, localSheetId: 's2' },
      { name: 'Beyond', formulaOrRefString: '=1', localSheetId: 'AllDefaultWorkbook' },
    ]);
  });

  test("a native file's own entry keeps its names and gains only the ones it lacks", () => {
    const own = { keep: { id: 'keep', name: 'Total', formulaOrRefString: 'Main!$B$2', localSheetId: 'AllDefaultWorkbook' } };
    const record: WorkbookSnapshot = {
      sheetOrder: ['s1'],
      sheets: { s1: {} },
      resources: [{ name: 'OTHER', data: 'x' }, { name: DEFINED_NAME_RESOURCE, data: JSON.stringify(own) }],
      definedNames: [
        { name: 'Total', formulaOrRefString: 'Main!$D$4' },
        { name: 'Rate', formulaOrRefString: 'Main!$C$1' },
      ],
    };
    definedNamesIntoResources(record);
    expect(record.resources!.map((entry) => entry.name)).toEqual(['OTHER', DEFINED_NAME_RESOURCE]);
    expect(namesIn(record)).toEqual([
      { name: 'Total', formulaOrRefString: 'Main!$B$2', localSheetId: 'AllDefaultWorkbook' },
      { name: 'Rate', formulaOrRefString: 'Main!$C$1', localSheetId: 'AllDefaultWorkbook' },
    ]);
  });

  test('no names: the record is left as it was', () => {
    const record: WorkbookSnapshot = { sheets: {}, definedNames: [] };
    definedNamesIntoResources(record);
    expect(record).toEqual({ sheets: {}, definedNames: [] });
  });
});
