// The benchmark workbook's snapshot as a SheetJS workbook, so SheetJS writes the same cells as the other
// writers: values, formulas (without "=") and number formats. SheetJS's free edition writes no fonts or fills.

function numberFormat(style, styles) {
  const record = typeof style === 'string' ? styles?.[style] : style;
  return record?.n?.pattern || undefined;
}

function sheetJsCell(record, styles) {
  const value = record.v;
  let cell;
  if (typeof value === 'number') cell = { t: 'n', v: value };
  else if (typeof value === 'boolean') cell = { t: 'b', v: value };
  else if (value === null || value === undefined || value === '') cell = { t: 'z' };
  else cell = { t: 's', v: String(value) };
  if (typeof record.f === 'string' && record.f.startsWith('=')) cell.f = record.f.slice(1);
  const z = numberFormat(record.s, styles);
  if (z) cell.z = z;
  return cell;
}

export function workbookFromSnapshot(XLSX, snapshot) {
  const workbook = XLSX.utils.book_new();
  const order = snapshot.sheetOrder ?? Object.keys(snapshot.sheets ?? {});
  for (const id of order) {
    const sheet = snapshot.sheets?.[id];
    if (!sheet) continue;
    const worksheet = {};
    let lastRow = 0;
    let lastColumn = 0;
    for (const [rowKey, row] of Object.entries(sheet.cellData ?? {})) {
      const r = Number(rowKey);
      for (const [columnKey, record] of Object.entries(row ?? {})) {
        const c = Number(columnKey);
        worksheet[XLSX.utils.encode_cell({ r, c })] = sheetJsCell(record ?? {}, snapshot.styles);
        if (r > lastRow) lastRow = r;
        if (c > lastColumn) lastColumn = c;
      }
    }
    worksheet['!ref'] = XLSX.utils.encode_range({ s: { r: 0, c: 0 }, e: { r: lastRow, c: lastColumn } });
    XLSX.utils.book_append_sheet(workbook, worksheet, sheet.name ?? id);
  }
  return workbook;
}
