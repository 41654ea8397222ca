// The document-name row's badge: the open file's name, in capitals.
import { basename, UNTITLED_WORKBOOK } from '../../file/paths';

export function documentBadge(currentPath: string | null): string {
  return (currentPath ? basename(currentPath) : UNTITLED_WORKBOOK).toUpperCase();
}
