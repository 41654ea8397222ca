export function AboutDialog(props: { onClose: () => void }) {
  void props;
  return null;
}
