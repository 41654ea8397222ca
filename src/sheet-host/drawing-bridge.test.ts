import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  addChart,
  chartAnchorEnd,
  createDrawingBridge,
  drawableSource,
  DRAWING_APPLY_MUTATION,
  getOrCreateDrawingBridge,
  normalizeChart,
  normalizePicture,
  pictureForInsertion,
  PICTURE_COMMANDS,
  putRecord,
  rebuildSheetList,
  removeRecord,
  type ChartPayload,
  type DrawingFacade,
  type SheetDrawingRecord,
  type TovalsDrawingsMap,
} from './drawing-bridge';

function picture(id: string, column = 1, row = 2, extra: Record<string, unknown> = {}) {
  return {
    drawingId: id,
    unitId: 'book',
    subUnitId: 'sheet-1',
    drawingType: 0,
    imageSourceType: 'BASE64',
    source: `data:image/png;base64,${btoa('\x89PNG\r\n\x1a\n')}`,
    sheetTransform: {
      from: { column, columnOffset: 3, row, rowOffset: 4 },
      to: { column: column + 2, columnOffset: 0, row: row + 5, rowOffset: 0 },
    },
    transform: { left: 10, top: 20, width: 150, height: 90 },
    ...extra,
  };
}

const PAYLOAD: ChartPayload = {
  chartType: 'bar',
  title: 'Sales',
  range: { startRow: 0, endRow: 4, startColumn: 0, endColumn: 1 },
  sheetName: '',
};

// A stand-in for the component: one workbook whose sheets hold pictures in a drawing order, and the
// command-executed notification the bridge listens to.
function fakeComponent() {
  let listener: ((event: { id: string; params?: unknown }) => void) | null = null;
  const sheets = new Map<string, { images: Record<string, unknown>[]; inserted: unknown[][] }>();
  sheets.set('sheet-1', { images: [], inserted: [] });
  sheets.set('sheet-2', { images: [], inserted: [] });
  let active = 'sheet-1';
  const sheetView = (id: string) => {
    const state = sheets.get(id)!;
    return {
      getSheetId: () => id,
      getColumnWidth: () => 110,
      getRowHeight: () => 28,
      getImages: () => state.images.map((image) => ({ getId: () => image.drawingId as string, _image: image })),
      getImageById: (drawingId: string) => {
        const image = state.images.find((entry) => entry.drawingId === drawingId);
        return image ? { getId: () => drawingId, _image: image } : null;
      },
      getDrawingLayout: () => ({ drawings: state.images.map((image) => ({ drawingId: image.drawingId as string })) }),
      insertImages(records: Record<string, unknown>[]) {
        state.inserted.push(records);
        state.images.push(...records);
        fire(PICTURE_COMMANDS.insert, { unitId: 'book', drawings: records });
      },
    };
  };
  const facade: DrawingFacade = {
    Event: { CommandExecuted: 'CommandExecuted' },
    addEvent(_event, callback) {
      listener = callback;
      return { dispose: () => (listener = null) };
    },
    getActiveWorkbook: () => ({
      getId: () => 'book',
      getActiveSheet: () => sheetView(active),
      getSheetBySheetId: (id: string) => (sheets.has(id) ? sheetView(id) : null),
    }),
  };
  function fire(id: string, params?: unknown) {
    listener?.({ id, params });
  }
  return {
    facade,
    fire,
    sheets,
    activate: (id: string) => (active = id),
  };
}

function ids(map: TovalsDrawingsMap, sheet = 'sheet-1') {
  return (map.book?.[sheet] ?? []).map((record) => record.drawingId);
}

afterEach(() => vi.restoreAllMocks());

describe('normalizePicture', () => {
  it('keeps anchor, size and transform of a complete picture', () => {
    const record = normalizePicture(picture('p1', 3, 7, { anchorType: '0', zIndex: 2 }))!;
    expect(record).toMatchObject({
      drawingId: 'p1',
      column: 3,
      columnOffset: 3,
      row: 7,
      rowOffset: 4,
      width: 150,
      height: 90,
      anchorType: '0',
      zIndex: 2,
      transform: { left: 10, top: 20, width: 150, height: 90, flipX: false, angle: 0 },
      sheetTransform: { to: { column: 5, row: 12 } },
    });
    expect(record.chart).toBeUndefined();
  });

  // The crop is what the file writer puts back; without it the whole picture would be squeezed into the box.
  it.each([
    ['a crop', { left: 0, top: 5, right: 75, bottom: 0 }, { left: 0, top: 5, right: 75, bottom: 0 }],
    ['a crop with sides left out', { right: 75 }, { left: 0, top: 0, right: 75, bottom: 0 }],
    ['no cut at all', { left: 0, top: 0, right: 0, bottom: 0 }, undefined],
    ['no crop', null, undefined],
  ])('keeps %s', (_name, srcRect, expected) => {
    expect(normalizePicture(picture('p1', 1, 2, { srcRect }))!.srcRect).toEqual(expected);
  });

  it('keeps an aspect lock', () => {
    expect(normalizePicture(picture('p1', 1, 2, { lockAspectRatio: true }))!.lockAspectRatio).toBe(true);
    expect('lockAspectRatio' in normalizePicture(picture('p1', 1, 2, { lockAspectRatio: 'yes' }))!).toBe(false);
  });

  it.each([
    ['no drawing id', { drawingId: '' }],
    ['no workbook id', { unitId: undefined }],
    ['no sheet id', { subUnitId: undefined }],
    ['a sheet id that is not text', { subUnitId: 7 }],
  ])('drops an object with %s', (_name, change) => {
    expect(normalizePicture({ ...picture('p1'), ...change })).toBeNull();
  });

  it.each([null, 'text', 5, []])('drops %j', (value) => {
    expect(normalizePicture(value)).toBeNull();
  });

  it('falls back to defaults for missing and non-numeric fields', () => {
    const record = normalizePicture({
      drawingId: 'p',
      unitId: 'u',
      subUnitId: 's',
      sheetTransform: { from: { column: 'x', row: 4, rowOffset: NaN }, flipX: 'yes' },
      transform: { width: Infinity, height: '9', angle: 30, anchorType: 5 },
      zIndex: '3',
    })!;
    expect(record).toMatchObject({
      drawingType: 0,
      imageSourceType: 'BASE64',
      source: '',
      column: 0,
      row: 4,
      rowOffset: 0,
      width: 100,
      height: 100,
      sheetTransform: { from: { column: 0, row: 4 }, to: { column: 2, columnOffset: 0, row: 6, rowOffset: 0 }, flipX: false },
      transform: { left: 0, top: 0, width: 100, height: 100, angle: 30 },
    });
    expect('zIndex' in record).toBe(false);
    expect('anchorType' in record).toBe(false);
  });
});

describe('put, remove and rebuild', () => {
  const record = (id: string, column = 0) => normalizePicture(picture(id, column))!;

  it('replaces a record with the same id and appends new ones', () => {
    const map: TovalsDrawingsMap = {};
    putRecord(map, record('a'));
    putRecord(map, record('b'));
    putRecord(map, record('a', 9));
    expect(ids(map)).toEqual(['a', 'b']);
    expect(map.book['sheet-1'][0].column).toBe(9);
  });

  it('removes only the named record, and nothing when it is not there', () => {
    const map: TovalsDrawingsMap = {};
    putRecord(map, record('a'));
    putRecord(map, record('b'));
    removeRecord(map, 'book', 'sheet-1', 'zz');
    removeRecord(map, 'other', 'sheet-1', 'a');
    expect(ids(map)).toEqual(['a', 'b']);
    removeRecord(map, 'book', 'sheet-1', 'a');
    expect(ids(map)).toEqual(['b']);
  });

  it('puts the pictures in the new order and keeps the rest behind them', () => {
    const chart = { ...record('c'), chart: PAYLOAD } as SheetDrawingRecord;
    const rebuilt = rebuildSheetList([record('a'), record('b'), chart], [record('b'), record('a')]);
    expect(rebuilt.map((entry) => entry.drawingId)).toEqual(['b', 'a', 'c']);
  });
});

describe('chart anchors', () => {
  it.each([
    [{ column: 2, row: 4, width: 400, height: 260 }, { column: 6, row: 17 }],
    [{ column: 0, row: 0, width: 99, height: 19 }, { column: 0, row: 0 }],
    [{ column: 5, row: 1, width: 480, height: 320 }, { column: 9, row: 17 }],
  ])('%j ends at %j', (anchor, end) => {
    expect(chartAnchorEnd({ columnOffset: 3, rowOffset: 5, ...anchor })).toEqual({ ...end, columnOffset: 3, rowOffset: 5 });
  });

  it('reads a stored chart leniently and keeps fields it does not know', () => {
    const chart = normalizeChart(
      {
        drawingId: 'c1',
        width: 0,
        column: 'x',
        chart: { chartType: 'scatter', title: 5, range: { startRow: 1, endRow: 'b' }, chartXml: '<c/>' },
      },
      'book',
      'sheet-1',
    )!;
    expect(chart).toMatchObject({ drawingType: 1, width: 0, column: 0, unitId: 'book', subUnitId: 'sheet-1' });
    expect(chart.chart).toEqual({
      chartType: 'bar',
      title: '',
      sheetName: '',
      range: { startRow: 0, endRow: 0, startColumn: 0, endColumn: 0 },
      chartXml: '<c/>',
    });
  });
});

describe('pictureForInsertion', () => {
  const measure = { columnLeft: (c: number) => c * 110, rowTop: (r: number) => r * 28, columnWidth: () => 110, rowHeight: () => 28 };

  it('places the picture at its anchor and keeps its size', () => {
    const result = pictureForInsertion({ ...picture('p', 2, 3), anchorType: '1', zIndex: 4, chart: null }, 'book', 's', measure)!;
    expect(result.transform).toMatchObject({ left: 223, top: 88, width: 150, height: 90 });
    expect(result).toMatchObject({ unitId: 'book', subUnitId: 's' });
    expect('anchorType' in result || 'zIndex' in result || 'chart' in result).toBe(false);
  });

  it('takes the reduced shape of a Word picture', () => {
    const result = pictureForInsertion(
      { drawingId: 'w', source: 'data:image/png;base64,AA', transform: { sheetTransform: { width: 200, height: 120 } } },
      'book',
      's',
      measure,
    )!;
    expect(result.transform).toMatchObject({ left: 0, top: 0, width: 200, height: 120 });
    expect(result.sheetTransform).toMatchObject({ from: { column: 0, row: 0 } });
  });

  // A file written for 64-px columns: 200 px from B2 ends 8 px into E. Over 88-px columns the
  // component, laying the picture out from its anchor on the next open, would make it 272 px wide.
  it.each([
    ['88-px columns, 20-px rows', () => 88, () => 20, { column: 3, columnOffset: 24, row: 11, rowOffset: 0 }],
    ['a hidden column and a tall row', (c: number) => (c === 2 ? 0 : 88), (r: number) => (r === 1 ? 150 : 20), { column: 4, columnOffset: 24, row: 4, rowOffset: 10 }],
  ])('ends the anchor where the picture ends on this grid: %s', (_name, columnWidth, rowHeight, to) => {
    const stored = {
      drawingId: 'circle',
      source: 'data:image/png;base64,AA',
      sheetTransform: { from: { column: 1, columnOffset: 0, row: 1, rowOffset: 0 }, to: { column: 4, columnOffset: 8, row: 11, rowOffset: 0 } },
      transform: { left: 64, top: 20, width: 200, height: 200 },
      axisAlignSheetTransform: { from: { column: 1, columnOffset: 0, row: 1, rowOffset: 0 }, to: { column: 4, columnOffset: 8, row: 11, rowOffset: 0 } },
    };
    const result = pictureForInsertion(stored, 'book', 's', { ...measure, columnWidth, rowHeight })!;
    expect(result.sheetTransform).toMatchObject({ from: stored.sheetTransform.from, to });
    expect(result.transform).toMatchObject({ width: 200, height: 200 });
    expect('axisAlignSheetTransform' in result).toBe(false);
  });

  it('refuses a record without an id', () => {
    expect(pictureForInsertion({ source: 'x' }, 'book', 's', measure)).toBeNull();
  });
});

describe('drawableSource', () => {
  const data = (bytes: string) => `data:image/png;base64,${btoa(bytes)}`;
  it.each([
    [data('\x89PNG\r\n\x1a\nrest'), true],
    [data('\xff\xd8\xff\xe0rest'), true],
    [data('GIF89a'), true],
    [data('BMxxxx'), true],
    [data('RIFF\0\0\0\0WEBPVP8 '), true],
    ['data:image/svg+xml,%3Csvg%20xmlns%3D%22%22%3E', true],
    ['https://example.invalid/picture.png', true],
    [data('not an image'), false],
    [data('II*\0tiff'), false],
    ['data:image/png;base64,@@@@', false],
    ['data:image/png;base64', false],
    ['', false],
    [undefined, false],
  ])('%j is drawable: %s', (source, expected) => {
    expect(drawableSource(source)).toBe(expected);
  });
});

describe('the live bridge', () => {
  it('follows insert, move, arrange and remove of the component', () => {
    const component = fakeComponent();
    const bridge = createDrawingBridge(component.facade);
    const images = component.sheets.get('sheet-1')!.images;
    const a = picture('a');
    const b = picture('b');
    images.push(a, b);
    component.fire(PICTURE_COMMANDS.insert, { drawings: [a, b] });
    bridge.addChart(PAYLOAD, { column: 0, row: 0, columnOffset: 0, rowOffset: 0, width: 400, height: 260 });

    // The component has applied the move by the time its command is reported.
    images[0] = picture('a', 8, 9);
    component.fire(PICTURE_COMMANDS.set, { drawings: [{ drawingId: 'a', unitId: 'book', subUnitId: 'sheet-1' }] });
    let map = bridge.snapshot();
    expect(ids(map).slice(0, 2)).toEqual(['a', 'b']);
    expect(map.book['sheet-1'][0]).toMatchObject({ column: 8, row: 9 });

    images.reverse();
    component.fire(PICTURE_COMMANDS.arrange, { unitId: 'book', subUnitId: 'sheet-1', drawingIds: ['b'], arrangeType: 0 });
    map = bridge.snapshot();
    expect(ids(map)[0]).toBe('b');
    expect(ids(map)[1]).toBe('a');
    expect(map.book['sheet-1'][2].chart).toEqual(PAYLOAD);

    component.fire(PICTURE_COMMANDS.remove, { drawings: [{ unitId: 'book', subUnitId: 'sheet-1', drawingId: 'a' }] });
    component.fire(PICTURE_COMMANDS.remove, { drawings: [{ unitId: 'book', subUnitId: 'sheet-1', drawingId: 'nope' }] });
    expect(ids(bridge.snapshot())).toHaveLength(2);
  });

  it('completes a partial move from what it held when the component cannot say', () => {
    const component = fakeComponent();
    const bridge = createDrawingBridge(component.facade);
    component.fire(PICTURE_COMMANDS.insert, { drawings: [picture('a')] });
    component.fire(PICTURE_COMMANDS.set, {
      drawings: [{ drawingId: 'a', unitId: 'book', subUnitId: 'sheet-1', sheetTransform: { from: { column: 7, row: 8 } } }],
    });
    const [record] = bridge.snapshot().book['sheet-1'];
    expect(record).toMatchObject({ column: 7, row: 8, source: `data:image/png;base64,${btoa('\x89PNG\r\n\x1a\n')}`, width: 150, height: 90 });
  });

  it('ignores commands without parameters and unrelated commands', () => {
    const component = fakeComponent();
    const bridge = createDrawingBridge(component.facade);
    component.fire(PICTURE_COMMANDS.insert);
    component.fire('sheet.command.set-range-values', { drawings: [picture('a')] });
    component.fire(PICTURE_COMMANDS.insert, { drawings: [{ ...picture('x'), subUnitId: undefined }] });
    expect(bridge.snapshot()).toEqual({});
  });

  it('takes pictures back from the component after an undo, keeping the charts', () => {
    const component = fakeComponent();
    const bridge = createDrawingBridge(component.facade);
    const a = picture('a');
    component.sheets.get('sheet-1')!.images.push(a);
    component.fire(PICTURE_COMMANDS.insert, { drawings: [a] });
    bridge.addChart(PAYLOAD, { column: 0, row: 0, columnOffset: 0, rowOffset: 0, width: 400, height: 260 });
    component.sheets.get('sheet-1')!.images.length = 0;
    component.fire(DRAWING_APPLY_MUTATION, { unitId: 'book', subUnitId: 'sheet-1', type: 1 });
    const list = bridge.snapshot().book['sheet-1'];
    expect(list).toHaveLength(1);
    expect(list[0].chart).toEqual(PAYLOAD);
  });

  it('hands out copies', () => {
    const component = fakeComponent();
    const bridge = createDrawingBridge(component.facade);
    bridge.addChart(PAYLOAD, { column: 0, row: 0, columnOffset: 0, rowOffset: 0, width: 400, height: 260 });
    const copy = bridge.serializeDrawings();
    copy.book['sheet-1'][0].width = 1;
    copy.book['sheet-1'].push(copy.book['sheet-1'][0]);
    expect(bridge.snapshot().book['sheet-1']).toHaveLength(1);
    expect(bridge.snapshot().book['sheet-1'][0].width).toBe(400);
  });

  it('replays pictures into the component and charts into the map, and clears', () => {
    const component = fakeComponent();
    const bridge = createDrawingBridge(component.facade);
    const chart = { ...picture('c1'), drawingType: 1, source: '', chart: PAYLOAD };
    bridge.replayDrawings({
      book: { 'sheet-1': [picture('p1', 2, 3), chart] as never, 'sheet-9': [picture('lost')] as never },
    });
    const inserted = component.sheets.get('sheet-1')!.inserted;
    expect(inserted).toHaveLength(1);
    expect(inserted[0]).toHaveLength(1);
    expect((inserted[0][0] as { transform: { left: number; top: number } }).transform).toMatchObject({ left: 223, top: 88 });
    expect(ids(bridge.snapshot()).sort()).toEqual(['c1', 'p1']);
    expect(bridge.snapshot().book['sheet-9']).toBeUndefined();

    bridge.clearDrawings();
    expect(bridge.serializeDrawings()).toEqual({});
  });

  it('keeps a picture whose bytes are no image for the file without handing it to the grid', () => {
    const component = fakeComponent();
    const bridge = createDrawingBridge(component.facade);
    bridge.replayDrawings({ book: { 'sheet-1': [{ ...picture('bad'), source: `data:image/png;base64,${btoa('not an image')}` }] as never } });
    expect(component.sheets.get('sheet-1')!.inserted).toHaveLength(0);
    expect(ids(bridge.serializeDrawings())).toEqual(['bad']);
  });

  it('does not insert a picture twice when the component already restored it', () => {
    const component = fakeComponent();
    const bridge = createDrawingBridge(component.facade);
    component.sheets.get('sheet-1')!.images.push(picture('p1', 4, 4));
    bridge.replayDrawings({ book: { 'sheet-1': [picture('p1', 2, 3)] as never } });
    expect(component.sheets.get('sheet-1')!.inserted).toHaveLength(0);
    expect(bridge.snapshot().book['sheet-1'][0]).toMatchObject({ drawingId: 'p1', column: 4 });
  });

  it('leaves no empty sheet lists in the saved map', () => {
    const component = fakeComponent();
    const bridge = createDrawingBridge(component.facade);
    const a = picture('a');
    component.fire(PICTURE_COMMANDS.insert, { drawings: [a] });
    component.fire(PICTURE_COMMANDS.remove, { drawings: [{ unitId: 'book', subUnitId: 'sheet-1', drawingId: 'a' }] });
    expect(bridge.serializeDrawings()).toEqual({});
  });

  it('survives a component without events', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const bridge = createDrawingBridge({ getActiveWorkbook: () => null });
    expect(bridge.addChart(PAYLOAD, { column: 0, row: 0, columnOffset: 0, rowOffset: 0, width: 1, height: 1 })).toBe('');
    expect(warn).toHaveBeenCalledWith('Tovals: drawing bridge addEvent subscribe failed', expect.anything());
  });
});

describe('addChart (document operation)', () => {
  it('adds a default-sized chart at the anchor cell, on the active sheet', () => {
    const component = fakeComponent();
    component.activate('sheet-2');
    const id = addChart(component.facade, { chartType: 'line', title: 'T', range: PAYLOAD.range, column: 2, row: 4 });
    expect(id).toMatch(/^chart-[0-9a-z]{8}$/);
    const [record] = getOrCreateDrawingBridge(component.facade).snapshot().book['sheet-2'];
    expect(record).toMatchObject({
      drawingId: id,
      drawingType: 1,
      imageSourceType: 'BASE64',
      source: '',
      column: 2,
      row: 4,
      width: 400,
      height: 260,
      sheetTransform: { from: { column: 2, row: 4 }, to: { column: 6, row: 17 } },
      transform: { left: 0, top: 0, width: 400, height: 260 },
      chart: { chartType: 'line', title: 'T', sheetName: '', range: PAYLOAD.range },
    });
  });

  it('answers the empty text and warns when there is no sheet', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(addChart(null, { chartType: 'bar', title: '', range: PAYLOAD.range, column: 0, row: 0 })).toBe('');
    expect(addChart({ getActiveWorkbook: () => null }, { chartType: 'bar', title: '', range: PAYLOAD.range, column: 0, row: 0 })).toBe('');
    expect(warn).toHaveBeenCalled();
  });
});
