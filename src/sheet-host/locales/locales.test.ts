import { describe, expect, it } from 'vitest';
import { buildEnglishLocale, COMPONENT_LOCALES, LOCALE_ROUTES } from '../english-locale';
import { leafEntries, mergeLocales } from '../locale';
import conditionalFormat from './conditional-format';
import dataValidation from './data-validation';
import filter from './filter';
import findReplace from './find-replace';
import hyperlink from './hyperlink';
import { PROGRAM_LOCALES } from './index';
import numfmt from './numfmt';
import sort from './sort';

function valueAt(tree: unknown, path: string[]): unknown {
  return path.reduce<unknown>((node, key) => (node as Record<string, unknown> | undefined)?.[key], tree);
}

function placeholders(text: string): string[] {
  return [...text.matchAll(/\{[A-Z0-9]+\}/g)].map((match) => match[0]).sort();
}

describe('program dictionaries', () => {
  it.each([
    ['number formats', numfmt, 29],
    ['hyperlinks', hyperlink, 23],
    ['filters', filter, 49],
    ['conditional formatting', conditionalFormat, 129],
    ['data validation', dataValidation, 131],
    ['find and replace', findReplace, 31],
    ['sorting', sort, 20],
  ])('%s hold %i strings', (_name, dictionary, count) => {
    expect(leafEntries(dictionary)).toHaveLength(count);
  });

  it('hold 412 non-empty strings with no key defined twice', () => {
    const leaves = PROGRAM_LOCALES.flatMap((dictionary) => leafEntries(dictionary));
    expect(leaves).toHaveLength(412);
    for (const [path, text] of leaves) {
      expect(typeof text, path.join('.')).toBe('string');
      expect((text as string).trim(), path.join('.')).not.toBe('');
    }
    expect(leafEntries(mergeLocales(...PROGRAM_LOCALES))).toHaveLength(412);
  });

  it.each([
    ['sheet.numfmt.accountingDes', 'Accounting formats align currency symbols and decimal points in a column. Find out more.'],
    ['sheet.numfmt.decimalLengthLong', '0.00'],
    ['hyperLink.message.noSheet', 'Target sheet has been delete'],
    ['hyperLink.popup.cancel', 'Cancel Link'],
    ['sheets-sort.dialog.sort-reminder-desc', 'Extend range sorting or keep range sorting?'],
    ['find-replace.dialog.find-placeholder', 'Find in this Sheet'],
    ['find-replace.replace.all-success', 'Replaced all {0} matches'],
    ['find-replace-shortcuts', 'Find & Replace'],
    ['sheets-filter.command.not-valid-filter-range', 'The selected range only has one row and not valid for filter.'],
    ['sheets-filter.msg.filter-header-forbidden', "You can't move the header row of a filter."],
    ['sheets-filter.panel.search-placeholder', 'Use space to separate keywords'],
    ['sheets-filter.date.1', 'January'],
    ['sheets-filter.date.12', 'December'],
    ['sheet.cf.title', 'Conditional Formatting'],
    ['sheet.cf.menu.manageConditionalFormatting', 'Manage Conditional Formatting'],
    ['sheet.cf.errorMessage.notBlank', 'Condition can not be empty'],
    ['sheet.cf.panel.native', 'Negative'],
    ['dataValidation.title', 'Data validation'],
    ['dataValidation.list.title', 'Dropdown'],
    ['dataValidation.any.error', 'The content of this cell violates the validation rule'],
    ['dataValidation.alert.title', 'Error'],
  ])('%s reads "%s"', (key, text) => {
    expect(valueAt(mergeLocales(...PROGRAM_LOCALES), key.split('.'))).toBe(text);
  });

  it('name the twelve months in order', () => {
    const months = Array.from({ length: 12 }, (_, index) => valueAt(filter, ['sheets-filter', 'date', String(index + 1)]));
    expect(months).toEqual([
      'January', 'February', 'March', 'April', 'May', 'June',
      'July', 'August', 'September', 'October', 'November', 'December',
    ]);
  });
});

describe('the dictionary handed to the component', () => {
  const component = mergeLocales(...COMPONENT_LOCALES);
  const built = buildEnglishLocale();
  const ours = mergeLocales(...PROGRAM_LOCALES);

  it('keeps every string of the component, so no key shows raw', () => {
    const builtLeaves = new Map(leafEntries(built).map(([path, text]) => [path.join('.'), text]));
    for (const [path, value] of leafEntries(component)) {
      expect(typeof builtLeaves.get(path.join('.')), path.join('.')).toBe(typeof value);
    }
  });

  it('shows our text wherever the component reads a routed key', () => {
    expect(valueAt(built, ['find-replace', 'dialog', 'find-placeholder'])).toBe('Find in this Sheet');
    expect(valueAt(built, ['sheets-numfmt-ui', 'text'])).toBe('Plain Text');
    expect(valueAt(built, ['sheets-sort-ui', 'dialog', 'confirm'])).toBe('Confirm');
    expect(valueAt(built, ['sheets-hyper-link', 'message', 'refError'])).toBe('Invalid Range');
    expect(valueAt(built, ['sheets-data-validation-ui', 'title'])).toBe('Data validation');
    expect(valueAt(built, ['find-replace', 'shortcut', 'panel'])).toBe('Find & Replace');
    // Keys the component has and we do not keep its own text.
    expect(valueAt(built, ['sheets-sort-ui', 'dialog', 'delete-condition'])).toBe(
      valueAt(component, ['sheets-sort-ui', 'dialog', 'delete-condition']),
    );
    // Our own paths stay in the dictionary too.
    expect(valueAt(built, ['sheet', 'cf', 'panel', 'native'])).toBe('Negative');
  });

  it('routes strings that keep the placeholders the component fills in', () => {
    for (const route of LOCALE_ROUTES) {
      const branch = valueAt(ours, route.from);
      for (const target of route.to) {
        for (const [relative, text] of leafEntries(branch)) {
          const theirs = valueAt(component, [...target, ...relative]);
          if (typeof theirs !== 'string') continue;
          const key = [...target, ...relative].join('.');
          expect(placeholders(text as string), key).toEqual(placeholders(theirs));
        }
      }
    }
  });
});
