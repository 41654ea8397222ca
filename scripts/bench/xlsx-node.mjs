// The node half of the XLSX benchmark: one measurement per process, started by build/bin/tovals-bench.
//   node scripts/bench/xlsx-node.mjs --task read-wasm|write-wasm|read-sheetjs|write-sheetjs
//        --file bench.xlsx --json bench.json [--out written.xlsx] [--wasm MODULE.js]
// The feature workbook's tasks (features-read-wasm, features-write-wasm, features-read-sheetjs) are the same
// with its files and a note on the features read back; docx-read-wasm reads --file with importDocx.
// Prints one JSON line: {"ok":true,"seconds","peakKb","baseKb","note"} or {"ok":false,"error"}.
// Loading the engine or SheetJS and reading the input files are outside the timed part.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { workbookFromSnapshot } from './snapshot-to-sheetjs.mjs';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(import.meta.url);

// The module the app loads: the threaded one when it is built.
function defaultModule() {
  const threaded = path.join(repoRoot, 'build/engine-wasm-threads/tovals-engine-threads.js');
  return fs.existsSync(threaded) ? threaded : path.join(repoRoot, 'build/engine-wasm/tovals-engine.js');
}

function parseArgs(argv) {
  const args = { wasm: defaultModule() };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i]?.replace(/^--/, '');
    if (!key || argv[i + 1] === undefined) throw new Error(`expected --option value, got ${argv[i]}`);
    args[key] = argv[i + 1];
  }
  return args;
}

// maxRSS is the process's high-water mark in kB; the base is the resident size just before the call.
function measure(run) {
  const baseKb = Math.round(process.memoryUsage().rss / 1024);
  const start = process.hrtime.bigint();
  const result = run();
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  return { result, seconds, peakKb: process.resourceUsage().maxRSS, baseKb };
}

async function loadEngine(modulePath) {
  if (!fs.existsSync(modulePath)) throw new Error(`no wasm module at ${modulePath}`);
  const factory = require(modulePath);
  const wasmBinary = fs.readFileSync(modulePath.replace(/\.js$/, '.wasm'));
  return factory({ wasmBinary });
}

// The engine answers {ok, value | error}, as an object or as JSON text.
function unwrap(answer, fn) {
  const envelope = typeof answer === 'string' ? JSON.parse(answer) : answer;
  if (!envelope || typeof envelope !== 'object' || !('ok' in envelope)) throw new Error(`${fn}: no result envelope`);
  if (!envelope.ok) throw new Error(`${fn}: ${envelope.error ?? 'failed'}`);
  return envelope.value;
}

// A second call in the same process: the page's engine worker lives on, so every open after the first
// finds the module optimised and its memory already grown. Reported in the note; the figure is the first.
function secondCall(run) {
  const start = process.hrtime.bigint();
  run();
  return `; again in the same process ${(Number(process.hrtime.bigint() - start) / 1e9).toFixed(2)} s`;
}

function engineFunction(engine, fn) {
  if (typeof engine[fn] !== 'function') throw new Error(`the wasm module has no function ${fn}`);
  return engine[fn].bind(engine);
}

function megabytes(bytes) {
  return `${(bytes / 1e6).toFixed(1)} MB`;
}

function countCells(snapshot) {
  let cells = 0;
  for (const sheet of Object.values(snapshot?.sheets ?? {})) {
    for (const row of Object.values(sheet?.cellData ?? {})) cells += Object.keys(row ?? {}).length;
  }
  return cells;
}

function listLength(value) {
  return Array.isArray(value) ? value.length : 0;
}

// The features a reader gave back, in the words of the native figures' note.
function describeFeatures(snapshot) {
  const sheets = Object.values(snapshot?.sheets ?? {});
  const sum = (key) => sheets.reduce((total, sheet) => total + listLength(sheet?.[key]), 0);
  let pictures = 0;
  let charts = 0;
  for (const workbook of Object.values(snapshot?.tovalsDrawings ?? {})) {
    for (const list of Object.values(workbook ?? {})) {
      for (const record of Array.isArray(list) ? list : []) {
        if (record && typeof record === 'object' && 'chart' in record) charts += 1;
        else pictures += 1;
      }
    }
  }
  const filters = sheets.filter((sheet) => sheet && 'autoFilter' in sheet).length;
  // The reader keeps validations in the component's resource entry (sheet id -> list), not on the sheet.
  let validations = sum('dataValidations');
  const entry = (snapshot?.resources ?? []).find((item) => item?.name === 'SHEET_DATA_VALIDATION_PLUGIN');
  if (validations === 0 && typeof entry?.data === 'string') {
    try {
      for (const list of Object.values(JSON.parse(entry.data) ?? {})) validations += listLength(list);
    } catch {
      // an unreadable entry counts as none
    }
  }
  return (
    `${sheets.length} sheets, ${sum('hyperlinks')} links, ${sum('comments')} comments, ` +
    `${sum('conditionalFormatting')} cf, ${validations} dv, ${filters} filter, ` +
    `${listLength(snapshot?.definedNames)} names, ${sum('tables')} tables, ${sum('mergeData')} merges, ` +
    `${pictures} pics, ${charts} charts`
  );
}

function sheetJsCells(workbook) {
  let cells = 0;
  for (const name of workbook.SheetNames) {
    for (const key of Object.keys(workbook.Sheets[name])) if (key[0] !== '!') cells += 1;
  }
  return cells;
}

const tasks = {
  async 'read-wasm'(args) {
    const engine = await loadEngine(args.wasm);
    const importXlsx = engineFunction(engine, 'importXlsx');
    const bytes = new Uint8Array(fs.readFileSync(args.file));
    const figures = measure(() => unwrap(importXlsx(bytes, path.basename(args.file)), 'importXlsx'));
    const again = secondCall(() => unwrap(importXlsx(bytes, path.basename(args.file)), 'importXlsx'));
    figures.note = `${countCells(JSON.parse(figures.result))} cells`;
    figures.again = again;
    return figures;
  },

  async 'features-read-wasm'(args) {
    const figures = await tasks['read-wasm'](args);
    figures.note += `, ${describeFeatures(JSON.parse(figures.result))}`;
    return figures;
  },

  async 'features-write-wasm'(args) {
    return tasks['write-wasm'](args);
  },

  async 'features-read-sheetjs'(args) {
    return tasks['read-sheetjs'](args);
  },

  async 'docx-read-wasm'(args) {
    const engine = await loadEngine(args.wasm);
    const importDocx = engineFunction(engine, 'importDocx');
    const bytes = new Uint8Array(fs.readFileSync(args.file));
    const figures = measure(() => unwrap(importDocx(bytes, path.basename(args.file)), 'importDocx'));
    const snapshot = JSON.parse(figures.result);
    const pictures = Object.values(snapshot?.tovalsDrawings ?? {})
      .flatMap((workbook) => Object.values(workbook ?? {}))
      .reduce((total, list) => total + listLength(list), 0);
    figures.note = `${countCells(snapshot)} cells, ${Object.keys(snapshot?.sheets ?? {}).length} sheets, ${pictures} pics`;
    return figures;
  },

  async 'write-wasm'(args) {
    const engine = await loadEngine(args.wasm);
    const buildXlsx = engineFunction(engine, 'buildXlsx');
    const json = fs.readFileSync(args.json, 'utf8');
    const figures = measure(() => unwrap(buildXlsx(json), 'buildXlsx'));
    if (!(figures.result instanceof Uint8Array)) throw new Error('buildXlsx: the value is not a Uint8Array');
    if (args.out) fs.writeFileSync(args.out, figures.result);
    figures.note = `${megabytes(figures.result.length)} file`;
    figures.again = secondCall(() => unwrap(buildXlsx(json), 'buildXlsx'));
    return figures;
  },

  async 'read-sheetjs'(args) {
    const XLSX = require('xlsx');
    const buffer = fs.readFileSync(args.file);
    const figures = measure(() => XLSX.read(buffer, { type: 'buffer' }));
    figures.note = `${sheetJsCells(figures.result)} cells, SheetJS ${XLSX.version}`;
    return figures;
  },

  async 'write-sheetjs'(args) {
    const XLSX = require('xlsx');
    const workbook = workbookFromSnapshot(XLSX, JSON.parse(fs.readFileSync(args.json, 'utf8')));
    const figures = measure(() => XLSX.write(workbook, { type: 'buffer', bookType: 'xlsx', compression: true }));
    if (args.out) fs.writeFileSync(args.out, figures.result);
    figures.note = `${megabytes(figures.result.length)} file, SheetJS ${XLSX.version}`;
    return figures;
  },
};

let line;
try {
  const args = parseArgs(process.argv.slice(2));
  const task = tasks[args.task];
  if (!task) throw new Error(`unknown task ${args.task}`);
  const { seconds, peakKb, baseKb, note, again } = await task(args);
  line = { ok: true, seconds, peakKb, baseKb, note: again ? note + again : note };
} catch (error) {
  // A missing or failing engine function is a figure that is not available, not a failed run.
  line = { ok: false, error: error instanceof Error ? error.message : String(error) };
}
// The threaded module's workers would keep the process alive.
process.stdout.write(`${JSON.stringify(line)}\n`, () => process.exit(0));
