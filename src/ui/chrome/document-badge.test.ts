import { expect, test } from 'vitest';
import { phaseText, progressLabel, startProgress } from '../controller/progress';
import { documentBadge } from './document-badge';

test.each([
  [null, 'UNTITLED.XLSX'],
  ['/home/ana/Budget 2024.xlsx', 'BUDGET 2024.XLSX'],
  ['C:\\Work\\plan.tovals', 'PLAN.TOVALS'],
])('badge for %o is %o', (path, expected) => {
  expect(documentBadge(path)).toBe(expected);
});

test('progress names the task and the file, never the folder', () => {
  const opening = startProgress('open', '/home/ana/big.xlsx');
  expect(progressLabel(opening)).toBe('Opening big.xlsx…');
  expect(phaseText(opening)).toBe('');
  expect(phaseText({ ...opening, phase: 'loading' })).toBe('loading into the grid');
  expect(progressLabel(startProgress('save', 'C:\\Work\\plan.tovals'))).toBe('Saving plan.tovals…');
});
