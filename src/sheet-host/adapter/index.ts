// The boundary between the program's workbook records and the spreadsheet component.
export * from './colors';
export * from './conditional-format';
export * from './validation';
export * from './resources';
export * from './snapshot';
export * from './memo-registry';
export * from './dirty-tracker';
export * from './protection';
