// The application version shown on the splash and in About.
export const APP_VERSION = '1.3.0';
