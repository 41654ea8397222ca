import { describe, expect, it } from 'vitest';
import { renameTableColumns } from './table-references';

describe("a table's columns renamed in formula text", () => {
  const rename = { table: 'Sales', inside: false, columns: [['Units', 'Qty'], ['Q 1', 'First [Q]']] as [string, string][] };
  it.each([
    ['=SUM(Sales[Units])', '=SUM(Sales[Qty])'],
    ['=sales[[#Totals],[units]]+Sales[[Q 1]:[Units]]', "=sales[[#Totals],[Qty]]+Sales[[First '[Q']]:[Qty]]"],
    ['=SUM(Sales[#All])+Sales[Price]', '=SUM(Sales[#All])+Sales[Price]'],
    // Another table, text in quotes, a sheet named like the table, another workbook's cells: untouched.
    ['=Other[Units]&"Sales[Units]"', '=Other[Units]&"Sales[Units]"'],
    ["='Sales[Units]'!A1+[1]Sales!A1", "='Sales[Units]'!A1+[1]Sales!A1"],
    // Without the table's name: only from a cell outside the table is it another table's.
    ['=[@Units]*2', '=[@Units]*2'],
  ])('%s', (before, after) => {
    expect(renameTableColumns(before, rename)).toBe(after);
  });

  it('the table renamed too: named references take the new name, unnamed ones need none', () => {
    expect(renameTableColumns('=SUM(sales[Units])+[@Units]+Other[Units]', { ...rename, to: 'Orders', inside: true })).toBe('=SUM(Orders[Qty])+[@Qty]+Other[Units]');
  });

  it('a reference without the table name, from a cell inside it', () => {
    expect(renameTableColumns('=[@Units]*[@[Q 1]]+[Units]', { ...rename, inside: true })).toBe("=[@Qty]*[@[First '[Q']]]+[Qty]");
  });
});
