// Texts shared by the settings panel's About section and the About dialog.
export const PRODUCT_NAME = 'ORVA Tovals';
export const PUBLISHER_NAME = 'ORVA Halvek Studios';
export const SETTINGS_PRODUCT_LINE = 'Desktop spreadsheet.';
export const ABOUT_PRODUCT_LINE = 'Desktop Excel-compatible spreadsheet.';
export const TECHNOLOGY_LINE = 'Built with C++20, WebKitGTK, zlib, React and the Univer sheets SDK. Proprietary licence; third-party parts under their own licences.';
