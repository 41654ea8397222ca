import { beforeEach, describe, expect, test } from 'vitest';
import { bindCommentStore, clearInSessionComments, getInSessionComment, setInSessionComment } from '../../file/comment-store';
import { liftProgramState } from '../../file/save-prepare';
import type { SheetComment, WorkbookSnapshot } from '../../file/snapshot-types';
import type { Facade } from './sheet-actions';
import {
  commentsOfActiveSheet,
  currentCellHasComment,
  deleteCurrentComment,
  editCommentDialogFor,
  mergeComments,
  parseCommentRef,
  submitComment,
} from './comment-handlers';
import { commentSubmission } from '../dialogs/CommentDialog';

// The few facade calls the comment handlers make: the active workbook and sheet, the current cell,
// and the live sheet record that holds the file's comments.
function fakeFacade(fileComments: SheetComment[]) {
  const state = { sheetId: 's1', cell: { actualRow: 1, actualColumn: 1 } as { actualRow: number; actualColumn: number } | null };
  const records: Record<string, { comments?: unknown }> = { s1: { comments: fileComments }, s2: {} };
  const facade = {
    Event: { CommandExecuted: 'CommandExecuted' },
    addEvent: () => ({ dispose() {} }),
    getActiveWorkbook: () => ({
      getId: () => 'w1',
      getActiveSheet: () => ({
        getSheetId: () => state.sheetId,
        getSheet: () => ({ getConfig: () => records[state.sheetId] }),
        getSelection: () => ({ getCurrentCell: () => state.cell }),
      }),
    }),
  };
  bindCommentStore(facade as never);
  return { facade: facade as unknown as Facade, state, records };
}

beforeEach(() => {
  bindCommentStore(null);
  clearInSessionComments();
});

describe('reading comment refs', () => {
  test.each([
    ['A1', { row: 0, col: 0 }],
    ['aa10', { row: 9, col: 26 }],
    [' B2 ', { row: 1, col: 1 }],
    ['XFD1048576', { row: 1048575, col: 16383 }],
    ['A0', null],
    ['1A', null],
    ['B', null],
    ['A1:B2', null],
    ['ABCD1', null],
    [42, null],
    [null, null],
  ])('%j reads as %j', (ref, expected) => {
    expect(parseCommentRef(ref)).toEqual(expected);
  });
});

describe('comments of a sheet', () => {
  test("a typed comment replaces the file's on the same cell; unreadable refs are skipped", () => {
    const merged = mergeComments(
      [{ ref: 'B2', author: 'Ann', text: 'from file' }, { ref: 'not a ref', text: 'x' }, null, { ref: 'c3', text: 'kept' }],
      [{ ref: 'B2', author: 'Me', text: 'typed' }],
    );
    expect(merged).toEqual([
      { ref: 'B2', author: 'Me', text: 'typed', row: 1, col: 1 },
      { ref: 'C3', author: '', text: 'kept', row: 2, col: 2 },
    ]);
  });

  test('file comments and typed ones are read for the active sheet only', () => {
    const { facade, state } = fakeFacade([{ ref: 'A1', author: 'Ann', text: 'file' }]);
    setInSessionComment(4, 0, 'typed on s1', 'Me');
    state.sheetId = 's2';
    setInSessionComment(4, 0, 'typed on s2', 'Me');
    expect(commentsOfActiveSheet(facade).map((c) => c.text)).toEqual(['typed on s2']);
    state.sheetId = 's1';
    expect(commentsOfActiveSheet(facade).map((c) => c.text)).toEqual(['file', 'typed on s1']);
  });
});

describe('edit and delete on the current cell', () => {
  test("edit opens on a comment from the file, prefilled with it, and saving puts the new text in the file's place", () => {
    const { facade } = fakeFacade([{ ref: 'B2', author: 'Ann', text: 'from file' }]);
    expect(currentCellHasComment(facade)).toBe(true);
    const dialog = editCommentDialogFor(facade);
    expect(dialog).toEqual({ mode: 'edit', row: 1, column: 1, initialAuthor: 'Ann', initialText: 'from file' });
    submitComment(dialog!, { author: 'Ann', text: 'edited' });
    const saved: WorkbookSnapshot = { sheets: { s1: { comments: [{ ref: 'B2', author: 'Ann', text: 'from file' }] } } };
    liftProgramState(facade as never, saved);
    expect(saved.sheets!.s1.comments).toEqual([{ ref: 'B2', author: 'Ann', text: 'edited' }]);
  });

  test("delete removes both the typed comment and the file's, so the saved file no longer holds it", () => {
    const { facade, records } = fakeFacade([
      { ref: 'B2', author: 'Ann', text: 'from file' },
      { ref: 'C3', author: 'Bob', text: 'other' },
    ]);
    setInSessionComment(1, 1, 'typed', 'Me');
    expect(deleteCurrentComment(facade)).toBe(true);
    expect(getInSessionComment(1, 1)).toBeUndefined();
    expect(records.s1.comments).toEqual([{ ref: 'C3', author: 'Bob', text: 'other' }]);
    expect(currentCellHasComment(facade)).toBe(false);
    expect(deleteCurrentComment(facade)).toBe(false);
  });

  test('without a current cell or a comment there, edit and delete do nothing', () => {
    const { facade, state } = fakeFacade([]);
    expect(editCommentDialogFor(facade)).toBeNull();
    expect(deleteCurrentComment(facade)).toBe(false);
    state.cell = null;
    expect(currentCellHasComment(facade)).toBe(false);
    expect(editCommentDialogFor(facade)).toBeNull();
  });
});

describe('saving merges the typed comments', () => {
  test('both saves get the typed comments of the saved workbook, beside the file ones, and keep them', () => {
    const { facade } = fakeFacade([]);
    setInSessionComment(0, 2, '  new note  ', 'Me');
    for (let save = 0; save < 2; save++) {
      const snapshot: WorkbookSnapshot = { sheets: { s1: { comments: [{ ref: 'A1', author: 'Ann', text: 'file' }] }, s2: {} } };
      liftProgramState(facade as never, snapshot);
      expect(snapshot.sheets!.s1.comments).toEqual([
        { ref: 'A1', author: 'Ann', text: 'file' },
        { ref: 'C1', author: 'Me', text: 'new note' },
      ]);
      expect(snapshot.sheets!.s2.comments).toBeUndefined();
    }
  });
});

describe('what the comment dialog submits', () => {
  test.each([
    ['Ann', '  hello  ', { author: 'Ann', text: 'hello' }],
    ['  ', 'x', { author: 'Me', text: 'x' }],
    ['Ann', '   \n ', null],
    ['Ann', '', null],
  ])('name %j and text %j give %j', (author, text, expected) => {
    expect(commentSubmission(author, text)).toEqual(expected);
  });
});
