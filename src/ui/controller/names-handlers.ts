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

type NameBuilder = ReturnType<FWorkbook['newDefinedNameBuilder']>;

// The entry's fields on a builder: a new name's, or an existing one's (which keeps its id).
function withEntry(workbook: FWorkbook, builder: NameBuilder, entry: CheckedName): NameBuilder {
  builder.setName(entry.name).setRef(entry.refersTo).setHidden(entry.hidden);
  if (entry.comment !== null) builder.setComment(entry.comment);
  const sheet = entry.sheet ? workbook.getSheetBySheetId(entry.sheet.id) : null;
  if (entry.sheet && !sheet) throw new Error(`Sheet "${entry.sheet.name}" not found.`);
  if (sheet) builder.setScopeToWorksheet(sheet);
  else builder.setScopeToWorkbook();
  return builder;
}

/**
 * Creates `entry`, or changes the name `previousName` into it. A changed name keeps its identity in
 * the registry, so the formulas that read it follow (a name taken away and added again would leave
 * them reading nothing). Building checks the name against the registry and throws the component's
 * message, which is the answer. Answers null on success.
 */
export function saveName(facade: NamesFacade, entry: CheckedName, previousName: string | null): string | null {
  const workbook = workbookOf(facade);
  if (!workbook) return 'No workbook is open.';
  try {
    const existing = previousName !== null ? workbook.getDefinedName(previousName) : null;
    if (existing) {
      workbook.updateDefinedNameBuilder(withEntry(workbook, existing.toBuilder(), entry).build());
    } else {
      workbook.insertDefinedNameBuilder(withEntry(workbook, workbook.newDefinedNameBuilder(), entry).build());
    }
    if (!workbook.getDefinedName(entry.name)) throw new Error(`The name ${entry.name} could not be saved.`);
  } catch (error) {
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
