// The Name Manager's work on the component's defined-name registry. After every change the
// workbook's live record gets the registry as its `definedNames` list, which is what a save writes.
import type { FUniver } from '@univerjs/presets';
import {
  definedNameRecords,
  nameRows,
  sortNameRows,
  type CheckedName,
  type DefinedNameRow,
  type RegistryEntry,
  type SheetRef,
} from '../dialogs/name-manager';

type FWorkbook = NonNullable<ReturnType<FUniver['getActiveWorkbook']>>;
type FDefinedName = ReturnType<FWorkbook['getDefinedNames']>[number];
type NameParam = ReturnType<ReturnType<FWorkbook['newDefinedNameBuilder']>['build']>;

export type NamesFacade = FUniver | null | undefined;

function workbookOf(facade: NamesFacade): FWorkbook | null {
  try {
    return facade?.getActiveWorkbook() ?? null;
  } catch {
    return null;
  }
}

// The facade hides the parameters it wraps (the hidden flag has no getter); they are plain data.
function paramOf(name: FDefinedName): NameParam {
  return (name as unknown as { _definedNameParam: NameParam })._definedNameParam;
}

export function sheetRefs(facade: NamesFacade): SheetRef[] {
  const workbook = workbookOf(facade);
  if (!workbook) return [];
  return workbook.getSheets().map((sheet) => ({ id: sheet.getSheetId(), name: sheet.getSheetName() }));
}

function registryEntries(workbook: FWorkbook): (RegistryEntry & { param: NameParam })[] {
  return workbook.getDefinedNames().map((name) => {
    const param = paramOf(name);
    return {
      name: name.getName(),
      formulaOrRefString: name.getFormulaOrRefString(),
      comment: name.getComment(),
      hidden: param?.hidden === true,
      localSheetId: name.getLocalSheetId(),
      param,
    };
  });
}

export function listNames(facade: NamesFacade): DefinedNameRow[] {
  const workbook = workbookOf(facade);
  if (!workbook) return [];
  return sortNameRows(nameRows(registryEntries(workbook), sheetRefs(facade)));
}

// The live record is what the component's save copies: keep its names in step with the registry.
export function syncDefinedNames(facade: NamesFacade): void {
  const workbook = workbookOf(facade);
  if (!workbook) return;
  try {
    const record = workbook.getWorkbook().getSnapshot() as unknown as Record<string, unknown>;
    const order = workbook.getSheets().map((sheet) => sheet.getSheetId());
    const records = definedNameRecords(registryEntries(workbook), order);
    if (records.length > 0) record.definedNames = records;
    else delete record.definedNames;
  } catch (error) {
    console.warn('Tovals: the defined names could not be kept on the workbook:', error);
  }
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function insertChecked(workbook: FWorkbook, entry: CheckedName): void {
  const builder = workbook.newDefinedNameBuilder().setName(entry.name).setRef(entry.refersTo).setHidden(entry.hidden);
  if (entry.comment !== null) builder.setComment(entry.comment);
  const sheet = entry.sheet ? workbook.getSheetBySheetId(entry.sheet.id) : null;
  if (entry.sheet && !sheet) throw new Error(`Sheet "${entry.sheet.name}" not found.`);
  if (sheet) builder.setScopeToWorksheet(sheet);
  else builder.setScopeToWorkbook();
  // Building checks the name against the registry and throws the component's message.
  workbook.insertDefinedNameBuilder(builder.build());
  if (!workbook.getDefinedName(entry.name)) throw new Error(`The name ${entry.name} could not be added.`);
}

/**
 * Creates `entry`, or replaces the name `previousName` with it. The registry refuses a second entry of
 * a name, so the old one goes first; when the new one is refused the old one is put back, and the
 * refusal is the answer. Answers null on success.
 */
export function saveName(facade: NamesFacade, entry: CheckedName, previousName: string | null): string | null {
  const workbook = workbookOf(facade);
  if (!workbook) return 'No workbook is open.';
  let previous: NameParam | null = null;
  if (previousName !== null) {
    const existing = workbook.getDefinedName(previousName);
    if (existing) {
      previous = { ...paramOf(existing) };
      workbook.deleteDefinedName(previousName);
    }
  }
  try {
    insertChecked(workbook, entry);
  } catch (error) {
    if (previous) {
      try {
        workbook.insertDefinedNameBuilder(previous);
      } catch (restoreError) {
        console.error(`Tovals: the name ${previousName} could not be put back:`, restoreError);
      }
    }
    return errorText(error);
  } finally {
    syncDefinedNames(facade);
  }
  return null;
}

export function deleteName(facade: NamesFacade, name: string): void {
  const workbook = workbookOf(facade);
  if (!workbook) return;
  try {
    if (!workbook.deleteDefinedName(name)) console.warn(`Tovals: the name ${name} was not found`);
  } catch (error) {
    console.warn(`Tovals: the name ${name} could not be deleted:`, error);
  }
  syncDefinedNames(facade);
}
