// Link dialog, cell popup and messages.
export default {
  hyperLink: {
    form: {
      editTitle: 'Edit Link',
      addTitle: 'Insert Link',
      label: 'Label',
      type: 'Type',
      link: 'Link',
      linkPlaceholder: 'Enter link',
      range: 'Range',
      worksheet: 'Worksheet',
      definedName: 'Defined Name',
      ok: 'Confirm',
      cancel: 'Cancel',
      labelPlaceholder: 'Enter label',
      inputError: 'Please enter',
      selectError: 'Please select',
      linkError: 'Please enter a legal link',
    },
    menu: {
      add: 'Insert Link',
    },
    message: {
      noSheet: 'Target sheet has been delete',
      refError: 'Invalid Range',
      hiddenSheet: 'Cannot open the link because the linked sheet is hidden',
      coped: 'Link copied to clipboard',
    },
    popup: {
      copy: 'Copy Link',
      edit: 'Edit Link',
      cancel: 'Cancel Link',
    },
  },
};
