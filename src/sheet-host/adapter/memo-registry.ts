// What each loaded workbook needs to be written back in its file's form, by workbook id.
import { emptyMemo, type LoadMemo } from './snapshot';

const memos = new Map<string, LoadMemo>();

export function rememberLoadMemo(workbookId: string, memo: LoadMemo): void {
  memos.clear();
  memos.set(workbookId, memo);
}

export function loadMemoFor(workbookId: string): LoadMemo {
  return memos.get(workbookId) ?? emptyMemo();
}

export function forgetLoadMemos(): void {
  memos.clear();
}
