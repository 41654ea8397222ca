// Colour texts. Files carry ARGB hex ("FFFF0000", alpha first); the component draws those as black
// and wants "#rrggbb". Alpha is dropped going in, as spreadsheet programs ignore it for these colours.

const ARGB = /^[0-9a-f]{8}$/i;
const BARE_RGB = /^[0-9a-f]{6}$/i;
const HASH_RGB = /^#([0-9a-f]{6})$/i;
const HASH_SHORT = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i;
const HASH_RGBA = /^#([0-9a-f]{6})([0-9a-f]{2})$/i;
const RGB_FUNCTION = /^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*[\d.]+\s*)?\)$/i;

// Any colour text -> what the component draws; texts it already understands pass unchanged.
export function toComponentColor(color: string): string {
  if (ARGB.test(color)) return `#${color.slice(2).toLowerCase()}`;
  if (BARE_RGB.test(color)) return `#${color.toLowerCase()}`;
  return color;
}

function channelHex(value: string): string {
  return Math.min(255, Number(value)).toString(16).padStart(2, '0').toUpperCase();
}

// Any colour text the component may hold -> opaque ARGB; unknown texts pass unchanged.
export function toArgbColor(color: string): string {
  if (ARGB.test(color)) return color.toUpperCase();
  if (BARE_RGB.test(color)) return `FF${color.toUpperCase()}`;
  let match = HASH_RGB.exec(color);
  if (match) return `FF${match[1].toUpperCase()}`;
  match = HASH_RGBA.exec(color);
  if (match) return `${match[2]}${match[1]}`.toUpperCase();
  match = HASH_SHORT.exec(color);
  if (match) return `FF${match[1]}${match[1]}${match[2]}${match[2]}${match[3]}${match[3]}`.toUpperCase();
  match = RGB_FUNCTION.exec(color);
  if (match) return `FF${channelHex(match[1])}${channelHex(match[2])}${channelHex(match[3])}`;
  return color;
}

type ColorHolder = { rgb?: unknown; [key: string]: unknown } | undefined | null;

function convertHolder(holder: ColorHolder): void {
  if (holder && typeof holder === 'object' && typeof holder.rgb === 'string') holder.rgb = toComponentColor(holder.rgb);
}

// Font, fill and border colours of one style record, changed in place.
export function convertStyleColors(style: unknown): void {
  if (!style || typeof style !== 'object') return;
  const record = style as Record<string, unknown>;
  convertHolder(record.cl as ColorHolder);
  convertHolder(record.bg as ColorHolder);
  const borders = record.bd;
  if (borders && typeof borders === 'object') {
    for (const side of Object.values(borders as Record<string, unknown>)) {
      if (side && typeof side === 'object') convertHolder((side as Record<string, unknown>).cl as ColorHolder);
    }
  }
}
