// The small indicator shown while a document is opened or saved.
import type { DocumentPhase } from '../../file/operations';
import { basename } from '../../file/paths';

export type DocumentTask = 'open' | 'save';

export interface ProgressState {
  task: DocumentTask;
  name: string;
  phase: DocumentPhase | null;
}

const PHASE_TEXT: Record<DocumentPhase, string> = {
  reading: 'reading the file',
  converting: 'converting',
  loading: 'loading into the grid',
  calculating: 'waiting for formula results',
  preparing: 'collecting the workbook',
  writing: 'writing the file',
};

export function startProgress(task: DocumentTask, path: string): ProgressState {
  return { task, name: basename(path), phase: null };
}

export function progressLabel(progress: ProgressState): string {
  return `${progress.task === 'open' ? 'Opening' : 'Saving'} ${progress.name}…`;
}

export function phaseText(progress: ProgressState): string {
  return progress.phase ? PHASE_TEXT[progress.phase] : '';
}
