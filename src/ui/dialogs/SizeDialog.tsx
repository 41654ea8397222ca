export type SizeDialogMode = 'column' | 'row';

export interface SizeDialogProps {
  mode: SizeDialogMode;
  rangeLabel: string;
  initialPx: number;
  onApply: (px: number) => void;
  onCancel: () => void;
}

export function SizeDialog(props: SizeDialogProps) {
  void props;
  return null;
}
