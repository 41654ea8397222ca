// Sort menu, errors and the custom sort dialog.
export default {
  'sheets-sort': {
    general: {
      sort: 'Sort',
      'sort-asc': 'Ascending',
      'sort-desc': 'Descending',
      'sort-custom': 'Custom Sort',
      'sort-asc-ext': 'Expand Ascending',
      'sort-desc-ext': 'Expand Descending',
      'sort-asc-cur': 'Ascending',
      'sort-desc-cur': 'Descending',
    },
    error: {
      'merge-size': 'The selected range contains merged cells of different sizes, which cannot be sorted.',
      empty: 'The selected range has no content and cannot be sorted.',
      single: 'The selected range has only one row and cannot be sorted.',
      'formula-array': 'The selected range has array formulas and cannot be sorted.',
    },
    dialog: {
      'sort-reminder': 'Sort Reminder',
      'sort-reminder-desc': 'Extend range sorting or keep range sorting?',
      'sort-reminder-ext': 'Extend range sorting',
      'sort-reminder-no': 'Keep range sorting',
      'first-row-check': 'First row does not participate in sorting',
      'add-condition': 'Add condition',
      cancel: 'Cancel',
      confirm: 'Confirm',
    },
  },
};
