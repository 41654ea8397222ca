import { describe, expect, test, vi } from 'vitest';
import type { Facade } from '../controller/sheet-actions';
import * as fmt from './format-actions';
import { chooserColorToArgb } from './palettes';

describe('toggles over the current style', () => {
  test.each([
    [null, 'bold', 'italic', 'underline'],
    [{}, 'bold', 'italic', 'underline'],
    [{ bl: 0, it: 0, ul: { s: 0 } }, 'bold', 'italic', 'underline'],
    [{ bl: 1, it: 1, ul: { s: 1 } }, 'normal', 'normal', 'none'],
    [{ bl: 1 }, 'normal', 'italic', 'underline'],
    [{ ul: {} }, 'bold', 'italic', 'underline'],
  ] as const)('%o -> %s %s %s', (style, weight, fontStyle, line) => {
    expect(fmt.nextFontWeight(style)).toBe(weight);
    expect(fmt.nextFontStyle(style)).toBe(fontStyle);
    expect(fmt.nextFontLine(style)).toBe(line);
  });
});

describe('a colour the cell already has is taken off', () => {
  test.each([
    [undefined, 'FFFF0000', 'FFFF0000'],
    [null, 'FFFF0000', 'FFFF0000'],
    ['', 'FFFF0000', 'FFFF0000'],
    ['#ff0000', 'FFFF0000', null],
    ['#FF0000', 'FFFF0000', null],
    ['FFFF0000', 'FFFF0000', null],
    ['rgb(255,0,0)', 'FFFF0000', null],
    ['#00ff00', 'FFFF0000', 'FFFF0000'],
  ])('current %o, chosen %s -> %o', (current, chosen, expected) => {
    expect(fmt.nextColor(current, chosen)).toBe(expected);
  });

  test.each([
    ['#a1b2c3', 'FFA1B2C3'],
    [' #000000 ', 'FF000000'],
    ['#abc', null],
    ['red', null],
    ['', null],
  ])('colour chooser answer %o -> %o', (value, expected) => {
    expect(chooserColorToArgb(value)).toBe(expected);
  });
});

// A facade over one selected range whose top-left cell has `style`.
function fakeFacade(style: object | null, selected = true) {
  const range = {
    getCellStyleData: vi.fn(() => style),
    setFontWeight: vi.fn(),
    setFontStyle: vi.fn(),
    setFontLine: vi.fn(),
    setBackgroundColor: vi.fn(),
    setFontColor: vi.fn(),
    setBorder: vi.fn(),
    getUnitId: () => 'book',
    getSheetId: () => 'sheet',
    getRange: () => ({ startRow: 1, endRow: 2, startColumn: 0, endColumn: 0 }),
  };
  const facade = {
    Enum: {
      BorderType: { NONE: 'none', ALL: 'all', TOP: 'top', BOTTOM: 'bottom' },
      BorderStyleTypes: { THIN: 1 },
    },
    executeCommand: vi.fn(async () => true),
    getActiveWorkbook: () => ({
      getActiveSheet: () => ({ getSelection: () => ({ getActiveRange: () => (selected ? range : null) }) }),
    }),
  };
  return { facade: facade as unknown as Facade, range, executeCommand: facade.executeCommand };
}

describe('formatting the selection', () => {
  test('bold, italic and underline set the opposite of the top-left cell', () => {
    const { facade, range } = fakeFacade({ bl: 1, it: 0 });
    fmt.toggleBold(facade);
    fmt.toggleItalic(facade);
    fmt.toggleUnderline(facade);
    expect(range.setFontWeight).toHaveBeenCalledWith('normal');
    expect(range.setFontStyle).toHaveBeenCalledWith('italic');
    expect(range.setFontLine).toHaveBeenCalledWith('underline');
  });

  test('a new fill is handed over as the colour the grid draws', () => {
    const { facade, range, executeCommand } = fakeFacade({ bg: { rgb: '#00ff00' } });
    fmt.applyFillColor(facade, 'FFFF0000');
    expect(range.setBackgroundColor).toHaveBeenCalledWith('#ff0000');
    expect(executeCommand).not.toHaveBeenCalled();
  });

  test('the same fill again removes it from the selected range only', () => {
    const { facade, range, executeCommand } = fakeFacade({ bg: { rgb: '#ff0000' } });
    fmt.applyFillColor(facade, 'FFFF0000');
    expect(range.setBackgroundColor).not.toHaveBeenCalled();
    expect(executeCommand).toHaveBeenCalledWith('sheet.command.set-style', {
      unitId: 'book',
      subUnitId: 'sheet',
      range: { startRow: 1, endRow: 2, startColumn: 0, endColumn: 0 },
      style: { type: 'bg', value: { rgb: null } },
    });
  });

  test.each([
    [{ cl: { rgb: '#0000ff' } }, 'FF0000FF', null],
    [{ cl: { rgb: '#000000' } }, 'FF0000FF', '#0000ff'],
    [{}, 'FF666666', '#666666'],
  ])('font colour over %o with %s -> %o', (style, chosen, expected) => {
    const { facade, range } = fakeFacade(style);
    fmt.applyFontColor(facade, chosen);
    expect(range.setFontColor).toHaveBeenCalledWith(expected);
  });

  test.each(['none', 'all', 'top', 'bottom'] as const)('border %s is a thin black line of that kind', (choice) => {
    const { facade, range } = fakeFacade({});
    fmt.applyBorder(facade, choice);
    expect(range.setBorder).toHaveBeenCalledWith(choice, 1, '#000000');
  });

  test('without a selection nothing is touched', () => {
    const { facade, range, executeCommand } = fakeFacade({ bl: 1, bg: { rgb: '#ff0000' } }, false);
    fmt.toggleBold(facade);
    fmt.applyFillColor(facade, 'FFFF0000');
    fmt.applyFontColor(facade, 'FFFF0000');
    fmt.applyBorder(facade, 'all');
    fmt.toggleItalic(null);
    for (const spy of [range.setFontWeight, range.setBackgroundColor, range.setFontColor, range.setBorder, executeCommand]) {
      expect(spy).not.toHaveBeenCalled();
    }
  });
});
