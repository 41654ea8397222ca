import { describe, expect, it } from 'vitest';
import {
  NAME_MESSAGES,
  checkNameForm,
  definedNameRecords,
  emptyNameForm,
  looksLikeFormula,
  nameCountText,
  nameRows,
  sortNameRows,
  type NameForm,
} from './name-manager';

const SHEETS = [
  { id: 's1', name: 'Sheet1' },
  { id: 's2', name: 'Data' },
];

function form(patch: Partial<NameForm>): NameForm {
  return { ...emptyNameForm(SHEETS), name: 'Sales_2024', refersTo: 'Sheet1!$A$1:$A$10', ...patch };
}

describe('name checks, in their order', () => {
  it.each([
    ['empty name before everything', { name: '  ', refersTo: '', scope: 'sheet', sheetName: '' }, NAME_MESSAGES.nameRequired],
    ['empty refers-to before the scope', { refersTo: ' ', scope: 'sheet', sheetName: '' }, NAME_MESSAGES.refersToRequired],
    ['sheet scope without a sheet before the name form', { name: '2x', scope: 'sheet', sheetName: '' }, NAME_MESSAGES.pickSheet],
    ['a leading digit', { name: '2024Sales' }, NAME_MESSAGES.nameForm],
    ['a space inside', { name: 'My Name' }, NAME_MESSAGES.nameForm],
    ['a bad form before a missing sheet', { name: 'a-b', scope: 'sheet', sheetName: 'Gone' }, NAME_MESSAGES.nameForm],
    ['a missing sheet', { scope: 'sheet', sheetName: 'Gone' }, 'Sheet "Gone" not found.'],
    ['an A1 reference', { name: 'A1' }, NAME_MESSAGES.cellReference],
    ['the last column', { name: 'xfd1048576' }, NAME_MESSAGES.cellReference],
    ['an R1C1 reference', { name: 'R1C1' }, NAME_MESSAGES.cellReference],
    ['a bare R', { name: 'r' }, NAME_MESSAGES.cellReference],
    ['256 characters', { name: `N${'a'.repeat(255)}` }, NAME_MESSAGES.tooLong],
    ['an unclosed call', { refersTo: '=SUM(Sheet1!A1:A3' }, NAME_MESSAGES.notFormula],
    ['a dangling operator', { refersTo: 'Sheet1!$A$1+' }, NAME_MESSAGES.notFormula],
    ['an unclosed text', { refersTo: '="abc' }, NAME_MESSAGES.notFormula],
    ['only "="', { refersTo: '=' }, NAME_MESSAGES.notFormula],
  ] as [string, Partial<NameForm>, string][])('refuses %s', (_label, patch, message) => {
    expect(checkNameForm(form(patch), SHEETS)).toEqual({ error: message });
  });

  it.each([
    ['My.Name\\X', 'Sheet1!$A$1'],
    ['_x', '=SUM(Sheet1!$A$1:$A$10)'],
    ['XFE1', "'My ''Sheet'''!$B$2"],
    ['Tax', '0.2'],
    ['Übersicht', '={1,2;3,4}'],
    [`N${'a'.repeat(254)}`, '="a ""quoted"" text"'],
  ])('accepts %s referring to %s', (name, refersTo) => {
    expect(checkNameForm(form({ name, refersTo }), SHEETS)).toEqual({
      entry: { name, refersTo, comment: null, hidden: false, sheet: null },
    });
  });

  it('trims and carries the scope, comment and hidden flag', () => {
    const checked = checkNameForm(
      form({ name: ' Rate ', refersTo: ' Data!$C$3 ', comment: '  yearly ', hidden: true, scope: 'sheet', sheetName: 'Data' }),
      SHEETS,
    );
    expect(checked).toEqual({
      entry: { name: 'Rate', refersTo: 'Data!$C$3', comment: 'yearly', hidden: true, sheet: SHEETS[1] },
    });
  });

  it('sees a space inside an intersection as part of a formula', () => {
    expect(looksLikeFormula('Sheet1!A1:B4 Sheet1!B2:C3')).toBe(true);
  });
});

describe('the listed names', () => {
  const entries = [
    { name: 'zeta', formulaOrRefString: 'Sheet1!$A$1', localSheetId: 'AllDefaultWorkbook' },
    { name: 'beta', formulaOrRefString: 'Data!$A$1', localSheetId: 's2', hidden: true, comment: 'c' },
    { name: 'Alpha', formulaOrRefString: 'Sheet1!$B$1' },
    { name: 'alpha2', formulaOrRefString: 'Sheet1!$B$1', localSheetId: 's1' },
    { name: 'orphan', formulaOrRefString: '1', localSheetId: 'gone' },
    { name: 'no-ref', formulaOrRefString: '' },
    { formulaOrRefString: 'x' },
  ];

  it('reads scope, hidden flag and comment, and drops entries without a name or refers-to', () => {
    expect(nameRows(entries, SHEETS).map((row) => [row.name, row.source, row.sheetName, row.hidden, row.comment])).toEqual([
      ['zeta', 'workbook', null, false, null],
      ['beta', 'sheet', 'Data', true, 'c'],
      ['Alpha', 'workbook', null, false, null],
      ['alpha2', 'sheet', 'Sheet1', false, null],
      ['orphan', 'sheet', null, false, null],
    ]);
  });

  it('sorts workbook names first, then by sheet, then by name', () => {
    expect(sortNameRows(nameRows(entries, SHEETS)).map((row) => row.name)).toEqual(['Alpha', 'zeta', 'orphan', 'beta', 'alpha2']);
  });

  it.each([
    [0, '0 names'],
    [1, '1 name'],
    [2, '2 names'],
  ])('counts %i as %s', (count, text) => {
    expect(nameCountText(count)).toBe(text);
  });

  it('turns the registry into the file list: no "=", 1-based sheet positions', () => {
    expect(definedNameRecords(entries.slice(0, 5).concat([{ name: 'f', formulaOrRefString: '=SUM(A1:A2)' }]), ['s1', 's2'])).toEqual([
      { name: 'zeta', formulaOrRefString: 'Sheet1!$A$1' },
      { name: 'beta', formulaOrRefString: 'Data!$A$1', comment: 'c', hidden: true, localSheetId: 2 },
      { name: 'Alpha', formulaOrRefString: 'Sheet1!$B$1' },
      { name: 'alpha2', formulaOrRefString: 'Sheet1!$B$1', localSheetId: 1 },
      { name: 'orphan', formulaOrRefString: '1' },
      { name: 'f', formulaOrRefString: 'SUM(A1:A2)' },
    ]);
  });
});
