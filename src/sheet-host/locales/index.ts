// The program's own English strings, in the order in which they are merged.
import conditionalFormat from './conditional-format';
import dataValidation from './data-validation';
import filter from './filter';
import findReplace from './find-replace';
import hyperlink from './hyperlink';
import numfmt from './numfmt';
import sort from './sort';

export const PROGRAM_LOCALES: Record<string, unknown>[] = [
  numfmt,
  hyperlink,
  filter,
  conditionalFormat,
  dataValidation,
  findReplace,
  sort,
];
