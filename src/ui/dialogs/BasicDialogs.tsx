import type { PendingDialog } from './dialog-service';

export function BasicDialogs(props: { pending: PendingDialog | null }) {
  void props;
  return null;
}
