// The hidden printable copy of the active sheet, shown only when the page prints. The grid is a canvas,
// which the print engine does not reproduce; a plain table does.
import type { FUniver } from '@univerjs/presets';
import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { registerPrintCopyBuilder } from '../controller/print-handlers';
import { EMPTY_BLOCK, printBlock, printRowsHtml, printTitle, type PrintValues } from './print-copy';
import { LIVE_CELL_LIMIT, readActiveSheetInSlices, readActiveSheetNow, usedCellCount, yieldToWindow, type PrintSheet } from './print-source';
import './print.css';

export interface PrintAreaProps {
  facade: FUniver | null;
  currentPath: string | null;
  showTitle: boolean;
  showGrid: boolean;
}

const REBUILD_INTERVAL_MS = 1000;
const ROWS_PER_SLICE = 400;

function warn(what: string, reason: unknown): void {
  console.warn(`Tovals: ${what}: ${String(reason)}`);
}

export function PrintArea({ facade, currentPath, showTitle, showGrid }: PrintAreaProps) {
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const [sheetName, setSheetName] = useState<string | null>(null);

  useEffect(() => {
    if (!facade) return;
    let stale = true;
    let building = false;
    let disposed = false;

    function fillNow(copy: PrintSheet | null, values: PrintValues): void {
      const tbody = bodyRef.current;
      if (!tbody) return;
      const block = copy ? printBlock(values) : EMPTY_BLOCK;
      tbody.innerHTML = printRowsHtml(values, block, block.startRow, block.endRow + 1);
      setSheetName(copy?.name ?? null);
    }

    // A failure leaves the empty block until the next rebuild.
    function rebuild(): void {
      if (building || disposed) return;
      try {
        if (usedCellCount(facade) > LIVE_CELL_LIMIT) {
          stale = true;
          return;
        }
        const copy = readActiveSheetNow(facade);
        fillNow(copy, copy?.values ?? new Map());
        stale = false;
      } catch (reason) {
        warn('the print copy could not be read', reason);
        fillNow(null, new Map());
      }
    }

    async function buildInSlices(): Promise<void> {
      const tbody = bodyRef.current;
      if (!tbody || disposed) return;
      building = true;
      try {
        const copy = await readActiveSheetInSlices(facade);
        const values = copy?.values ?? new Map();
        const block = copy ? printBlock(values) : EMPTY_BLOCK;
        tbody.textContent = '';
        for (let row = block.startRow; row <= block.endRow; row += ROWS_PER_SLICE) {
          tbody.insertAdjacentHTML('beforeend', printRowsHtml(values, block, row, row + ROWS_PER_SLICE));
          await yieldToWindow();
        }
        setSheetName(copy?.name ?? null);
        stale = false;
      } finally {
        building = false;
      }
    }

    rebuild();
    let frame = 0;
    const commands = facade.addEvent(facade.Event.CommandExecuted, () => {
      if (!frame) frame = requestAnimationFrame(() => {
        frame = 0;
        rebuild();
      });
    });
    const timer = window.setInterval(rebuild, REBUILD_INTERVAL_MS);
    // A print this window did not start itself still gets a current copy.
    const beforePrint = () => {
      if (!stale || building) return;
      const copy = readActiveSheetNow(facade);
      fillNow(copy, copy?.values ?? new Map());
    };
    window.addEventListener('beforeprint', beforePrint);
    const unregister = registerPrintCopyBuilder(buildInSlices);
    return () => {
      disposed = true;
      commands.dispose();
      if (frame) cancelAnimationFrame(frame);
      window.clearInterval(timer);
      window.removeEventListener('beforeprint', beforePrint);
      unregister();
    };
  }, [facade]);

  const classes = `print-area${showGrid ? ' print-area--grid' : ''}`;
  return createPortal(
    <div className={classes} data-testid="print-area">
      {showTitle && sheetName !== null ? (
        <div className="print-area__header">
          <strong>{printTitle(currentPath)}</strong>
          {` — ${sheetName} — Tovals`}
        </div>
      ) : null}
      <table className="print-area__table">
        <tbody ref={bodyRef} />
      </table>
    </div>,
    document.body,
  );
}
