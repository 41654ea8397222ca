import { describe, expect, it } from 'vitest';
import type { SheetSnapshot } from '../../file/snapshot-types';
import { parseSpillRef, spillsIntoCells, spillsOutOfCells, type SpillArea } from './spills';

const area = (startRow: number, endRow: number, startColumn: number, endColumn: number): SpillArea => ({ startRow, endRow, startColumn, endColumn });

describe('spill areas as the file writes them', () => {
  it.each([
    ['B1:B3', area(0, 2, 1, 1)],
    ['$C$2:D10', area(1, 9, 2, 3)],
    ['AA7', area(6, 6, 26, 26)],
    ['B3:B1', null],
    ['B1:', null],
    ['sheet!B1', null],
    [42, null],
  ])('%s', (text, expected) => {
    expect(parseSpillRef(text)).toEqual(expected);
  });
});

describe('spills into the saved cells', () => {
  it('the anchor names its area and empty cells of it take the spilled values; typed cells and other sheets stay', () => {
    const live = { 0: { 1: { f: '=A1:A3*2', v: 2, t: 2 } }, 2: { 1: { s: 'bold' } }, 3: { 1: { v: 'typed', t: 1 } } };
    const sheet: SheetSnapshot = { id: 's1', cellData: live as SheetSnapshot['cellData'] };
    spillsIntoCells(
      sheet,
      { 0: { 1: area(0, 3, 1, 1) }, 5: { 5: area(5, 6, 5, 5) } },
      { 1: { 1: { v: 4, t: 2 } }, 2: { 1: { v: 6, t: 2 } }, 3: { 1: { v: 8, t: 2 } }, 6: { 5: { v: 1 } } },
    );
    expect(sheet.cellData).toEqual({
      0: { 1: { f: '=A1:A3*2', v: 2, t: 2, spillRef: 'B1:B4' } },
      1: { 1: { v: 4, t: 2 } },
      2: { 1: { s: 'bold', v: 6, t: 2 } },
      3: { 1: { v: 'typed', t: 1 } },
    });
    // The grid's own cells are not written into.
    expect(live).toEqual({ 0: { 1: { f: '=A1:A3*2', v: 2, t: 2 } }, 2: { 1: { s: 'bold' } }, 3: { 1: { v: 'typed', t: 1 } } });
  });

  it('a blocked anchor names its own cell', () => {
    const sheet: SheetSnapshot = { cellData: { 0: { 0: { f: '=B1:B3', v: '#SPILL!', t: 4 } } } };
    spillsIntoCells(sheet, { 0: { 0: area(0, 0, 0, 0) } }, undefined);
    expect(sheet.cellData![0][0].spillRef).toBe('A1');
  });
});

describe('spills out of the loaded cells', () => {
  it('the values a saved spill left go, styles and formulas in the area stay, the anchor is computed again', () => {
    const sheet: SheetSnapshot = {
      cellData: {
        0: { 0: { v: 1 }, 1: { f: '=A1:A3*2', v: 2, t: 2, spillRef: 'B1:B3' } },
        1: { 1: { v: 4, t: 2 } },
        2: { 1: { v: 6, t: 2, s: 'bold' }, 2: { v: 'outside' } },
        // Bad or misplaced areas are dropped and change nothing else.
        4: { 0: { f: '=1', v: 1, spillRef: 'A1:A9' }, 1: { v: 3, spillRef: 'B5:B6' } },
        5: { 1: { v: 'kept' } },
      },
    };
    spillsOutOfCells(sheet);
    expect(sheet.cellData).toEqual({
      0: { 0: { v: 1 }, 1: { f: '=A1:A3*2' } },
      1: {},
      2: { 1: { s: 'bold' }, 2: { v: 'outside' } },
      4: { 0: { f: '=1', v: 1 }, 1: { v: 3 } },
      5: { 1: { v: 'kept' } },
    });
  });
});
