export function Splash(props: { visible: boolean; version: string }) {
  void props;
  return null;
}
