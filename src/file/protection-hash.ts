// Sheet-protection passwords: the salted, spun hash written when a sheet is protected with a password,
// and the check of a typed password against whichever form a file carries. The password itself is
// never kept.
import { md5, ripemd160, sha1 } from '@noble/hashes/legacy.js';
import { sha256, sha384, sha512 } from '@noble/hashes/sha2.js';

export const DEFAULT_SPIN_COUNT = 100000;
const SALT_LENGTH = 16;
// Files may claim any spin count; beyond this one the check would freeze the page, so it is refused.
const MAX_SPIN_COUNT = 10_000_000;

export interface SheetPasswordHash {
  algorithmName: 'SHA-512';
  hashValue: string;
  saltValue: string;
  spinCount: number;
}

// `match` also when the record holds no password; `unsupported` when its form or algorithm cannot be
// computed here (the sheet then cannot be unprotected with a password).
export type PasswordCheck = 'match' | 'mismatch' | 'unsupported';

type HashFunction = (message: Uint8Array) => Uint8Array;

// Keyed by the algorithm name upper-cased without hyphens, so "SHA-512" and "sha512" both match.
const HASHES: Record<string, HashFunction> = {
  SHA512: sha512,
  SHA384: sha384,
  SHA256: sha256,
  SHA1: sha1,
  MD5: md5,
  RIPEMD160: ripemd160,
};

function utf16LeBytes(text: string): Uint8Array {
  const bytes = new Uint8Array(text.length * 2);
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    bytes[2 * i] = unit & 0xff;
    bytes[2 * i + 1] = unit >>> 8;
  }
  return bytes;
}

function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array | null {
  try {
    const binary = atob(text.replace(/\s+/g, ''));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  let difference = 0;
  for (let i = 0; i < a.length; i += 1) difference |= a[i] ^ b[i];
  return difference === 0;
}

// Hash the salt and the UTF-16LE password, then `spinCount` times the previous hash followed by the
// iteration number (4 bytes, little-endian, from 0).
function spunHash(hash: HashFunction, password: string, salt: Uint8Array, spinCount: number): Uint8Array {
  const passwordBytes = utf16LeBytes(password);
  const first = new Uint8Array(salt.length + passwordBytes.length);
  first.set(salt, 0);
  first.set(passwordBytes, salt.length);
  let digest = hash(first);
  let input = new Uint8Array(digest.length + 4);
  for (let i = 0; i < spinCount; i += 1) {
    if (input.length !== digest.length + 4) input = new Uint8Array(digest.length + 4);
    input.set(digest, 0);
    const at = digest.length;
    input[at] = i & 0xff;
    input[at + 1] = (i >>> 8) & 0xff;
    input[at + 2] = (i >>> 16) & 0xff;
    input[at + 3] = (i >>> 24) & 0xff;
    digest = hash(input);
  }
  return digest;
}

export function hashSheetPassword(
  password: string,
  saltBytes: Uint8Array = crypto.getRandomValues(new Uint8Array(SALT_LENGTH)),
  spinCount: number = DEFAULT_SPIN_COUNT,
): SheetPasswordHash {
  return {
    algorithmName: 'SHA-512',
    hashValue: toBase64(spunHash(sha512, password, saltBytes, spinCount)),
    saltValue: toBase64(saltBytes),
    spinCount,
  };
}

// The attribute text of a protection element set in the application: `sheet="1"`, and the hash
// attributes when a password was given.
export function protectionAttrsText(hash: SheetPasswordHash | null): string {
  if (!hash) return 'sheet="1"';
  return (
    `sheet="1" algorithmName="${hash.algorithmName}" hashValue="${hash.hashValue}"` +
    ` saltValue="${hash.saltValue}" spinCount="${hash.spinCount}"`
  );
}

const ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

function decodeEntities(text: string): string {
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);/g, (whole, name: string) => {
    if (name.startsWith('#x')) return String.fromCodePoint(parseInt(name.slice(2), 16));
    if (name.startsWith('#')) return String.fromCodePoint(parseInt(name.slice(1), 10));
    return ENTITIES[name] ?? whole;
  });
}

// The name="value" pairs of a protection element's attribute text, entities decoded.
export function parseProtectionAttrs(rawAttrs: string): Record<string, string> {
  const attrs: Record<string, string> = {};
  for (const match of rawAttrs.matchAll(/([\w:.-]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g)) {
    attrs[match[1]] = decodeEntities(match[2] ?? match[3] ?? '');
  }
  return attrs;
}

function attributesOf(rawAttrsOrParsed: string | Record<string, string>): Record<string, string> {
  return typeof rawAttrsOrParsed === 'string' ? parseProtectionAttrs(rawAttrsOrParsed) : rawAttrsOrParsed;
}

export function hasSheetPassword(rawAttrsOrParsed: string | Record<string, string>): boolean {
  const attrs = attributesOf(rawAttrsOrParsed);
  return (attrs.password ?? '').trim() !== '' || 'hashValue' in attrs;
}

// The 16-bit verifier of the standard's legacy form: each character as one byte (its low byte, or its
// high byte when the low one is zero), folded from the last character to the first.
export function legacyPasswordVerifier(password: string): number {
  if (password === '') return 0;
  const rotate = (value: number) => ((value >> 14) & 0x01) | ((value << 1) & 0x7fff);
  let verifier = 0;
  for (let i = password.length - 1; i >= 0; i -= 1) {
    const unit = password.charCodeAt(i);
    verifier = rotate(verifier) ^ ((unit & 0xff) || unit >>> 8);
  }
  verifier = rotate(verifier) ^ password.length;
  return (verifier ^ 0xce4b) & 0xffff;
}

// 32-bit FNV-1a over UTF-16 code units, each unit XORed in whole; eight upper-case hex digits.
export function fnv1aPasswordHash(password: string): string {
  let hash = 0x811c9dc5;
  for (let i = 0; i < password.length; i += 1) {
    hash ^= password.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).toUpperCase().padStart(8, '0');
}

function checkSpunHash(attrs: Record<string, string>, typed: string): PasswordCheck {
  const hash = HASHES[(attrs.algorithmName ?? '').replace(/-/g, '').trim().toUpperCase()];
  const spinText = (attrs.spinCount ?? '0').trim();
  const spinCount = /^\d+$/.test(spinText) ? Number(spinText) : NaN;
  const expected = fromBase64(attrs.hashValue ?? '');
  const salt = fromBase64(attrs.saltValue ?? '');
  if (!hash || !(spinCount <= MAX_SPIN_COUNT) || !expected || !salt) return 'unsupported';
  return sameBytes(spunHash(hash, typed, salt, spinCount), expected) ? 'match' : 'mismatch';
}

export function verifySheetPassword(
  rawAttrsOrParsed: string | Record<string, string>,
  typedPassword: string,
): PasswordCheck {
  const attrs = attributesOf(rawAttrsOrParsed);
  if ('hashValue' in attrs) return checkSpunHash(attrs, typedPassword);
  const stored = (attrs.password ?? '').trim();
  if (stored === '') return 'match';
  const algorithm = attrs.passwordAlgorithm;
  if (algorithm === undefined) {
    if (!/^[0-9a-fA-F]{1,4}$/.test(stored)) return 'unsupported';
    return legacyPasswordVerifier(typedPassword) === parseInt(stored, 16) ? 'match' : 'mismatch';
  }
  if (algorithm.trim().toUpperCase() === 'FNV-1A') {
    return fnv1aPasswordHash(typedPassword) === stored.toUpperCase().padStart(8, '0') ? 'match' : 'mismatch';
  }
  return 'unsupported';
}
