import { describe, expect, it } from 'vitest';
import {
  fnv1aPasswordHash,
  hashSheetPassword,
  hasSheetPassword,
  legacyPasswordVerifier,
  parseProtectionAttrs,
  protectionAttrsText,
  verifySheetPassword,
} from './protection-hash';

// Expected values computed apart from this code, with Python's hashlib:
//   def spun(alg, password, salt, spins):
//       h = hashlib.new(alg, salt + password.encode('utf-16-le')).digest()
//       for i in range(spins): h = hashlib.new(alg, h + struct.pack('<I', i)).digest()
//       return base64.b64encode(h).decode()
// the legacy verifier and FNV-1a by the same procedures written out in Python; the legacy values of
// "password" (83AF) and "test" (CBEB) are also the ones other programs write.
const SALT_0_TO_15 = Uint8Array.from({ length: 16 }, (_, i) => i);
const SALT_AA = new Uint8Array(16).fill(0xaa);

describe('hashSheetPassword', () => {
  it.each([
    ['abc', SALT_AA, 0, 'tzs6W447pjTkECbz5qg2lSGgjHDk0naL5ZelgcqrvUppF5is45mOYCEeo4LLNhmJwKphd5v2QLZamlzvN+y3uQ=='],
    ['abc', SALT_AA, 1, 'G3drPtKXNBh8tidTNOM/aDQPmrS3wIWRFy0cO+VH+7/qi6PD7oTUHULyyoac3UxpFaIgXsdXLxSob+1mB5uNfg=='],
    ['abc', SALT_AA, 2, '+wLFO+wvULu2d2tBQKCzZh8jozd4zTXAA4H0n5Ic7iKsiPLN98duFP8wvIHP79lx8bbZHmCxilRBic1kMrdW0w=='],
    ['', SALT_0_TO_15, 3, 'Vc22IQl3st+vC/ePvafhCGtwLjakKaZ//MexwX1sVNQZoh1k9gu44CmG8i3vOhIhbHElG6BGWf5ovoC7bljpsw=='],
    // Non-Latin characters and a surrogate pair: UTF-16LE code units, not UTF-8 bytes.
    ['p\u00e4ss\u20ac\u{1F600}', SALT_0_TO_15, 5, 'V5sDtGI1JDXEXYqzEcVBRGSilBpvx60LBvflx0IfGE/ftVxDSZOMkQ1GYMp6qKjzVVslWex11rx7+vtdBiTbiA=='],
  ])('hashes %j with %d spins', (password, salt, spins, expected) => {
    expect(hashSheetPassword(password, salt, spins).hashValue).toBe(expected);
  });

  it('uses SHA-512 and 100000 spins by default, with the salt in base64', () => {
    const hash = hashSheetPassword('password', SALT_0_TO_15);
    expect(hash).toEqual({
      algorithmName: 'SHA-512',
      hashValue: 'x01qKaF9y9cQwPxHrE46zKhOLAHXLgmWjpZRPwqjkl6tpT1Lq9JXlHzPvHxsy/q0gWkWsUumW+mgF2sVqd4VXQ==',
      saltValue: 'AAECAwQFBgcICQoLDA0ODw==',
      spinCount: 100000,
    });
  });

  it('draws a fresh 16-byte salt when none is given', () => {
    const a = hashSheetPassword('same', undefined, 1);
    const b = hashSheetPassword('same', undefined, 1);
    expect(atob(a.saltValue)).toHaveLength(16);
    expect(a.saltValue).not.toBe(b.saltValue);
    expect(a.hashValue).not.toBe(b.hashValue);
  });

  it('writes the protection attributes with and without a password', () => {
    expect(protectionAttrsText(null)).toBe('sheet="1"');
    const text = protectionAttrsText(hashSheetPassword('abc', SALT_AA, 1));
    expect(text).toBe(
      'sheet="1" algorithmName="SHA-512" hashValue="G3drPtKXNBh8tidTNOM/aDQPmrS3wIWRFy0cO+VH+7/qi6PD7oTUHULyyoac3UxpFaIgXsdXLxSob+1mB5uNfg=="' +
        ' saltValue="qqqqqqqqqqqqqqqqqqqqqg==" spinCount="1"',
    );
    expect(verifySheetPassword(text, 'abc')).toBe('match');
  });
});

describe('verifySheetPassword', () => {
  const spun = (algorithm: string, hash: string, spins: number) =>
    ` sheet="1" algorithmName="${algorithm}" hashValue="${hash}" saltValue="AAECAwQFBgcICQoLDA0ODw==" spinCount="${spins}"`;

  it.each([
    ['SHA-512', 'x01qKaF9y9cQwPxHrE46zKhOLAHXLgmWjpZRPwqjkl6tpT1Lq9JXlHzPvHxsy/q0gWkWsUumW+mgF2sVqd4VXQ==', 100000, 'password'],
    ['SHA-256', 'mXcPaIxOdAPO6xQhT/AbGp08VeCorrcvpV0kwXYez0Q=', 1000, 'Secret'],
    ['SHA-384', 'Y+nYtL4m+w5zFOtgNSjwX4G5YWvcXAogcESiWBlwFaexGPoF1GKlB+yhE+wiKHnI', 10, 'Secret'],
    ['SHA-1', 'CgWCYc1FAhTo79bfSjcF40eRb5U=', 10, 'Secret'],
    ['MD5', '36Yr7TIulVu048v63aj3Jw==', 10, 'Secret'],
  ])('checks a %s hash with its stored salt and spin count', (algorithm, hash, spins, password) => {
    const attrs = spun(algorithm, hash, spins);
    expect(verifySheetPassword(attrs, password)).toBe('match');
    expect(verifySheetPassword(attrs, password.toUpperCase())).toBe('mismatch');
    expect(verifySheetPassword(attrs, '')).toBe('mismatch');
  });

  it.each([
    ['password', '83AF', '364B5F18'],
    ['test', 'CBEB', 'AFD071E5'],
    ['a', 'CE88', 'E40C292C'],
    ['p\u00e4ss', 'C997', 'B7E68AAF'],
    ['x\u0100y', 'CD74', 'CCF681B4'],
    ['p\u00e4ss\u20ac\u{1F600}', null, '5F2AFA24'],
  ])('checks the legacy and FNV-1a forms of %j', (password, legacy, fnv) => {
    if (legacy) {
      expect(legacyPasswordVerifier(password)).toBe(parseInt(legacy, 16));
      expect(verifySheetPassword(` sheet="1" password="${legacy}"`, password)).toBe('match');
      expect(verifySheetPassword({ sheet: '1', password: legacy.toLowerCase() }, password)).toBe('match');
      expect(verifySheetPassword(` sheet="1" password="${legacy}"`, `${password}x`)).toBe('mismatch');
    }
    expect(fnv1aPasswordHash(password)).toBe(fnv);
    expect(verifySheetPassword(` password="${fnv}" passwordAlgorithm="FNV-1a"`, password)).toBe('match');
    expect(verifySheetPassword(` password="${fnv}" passwordAlgorithm="FNV-1a"`, `${password} `)).toBe('mismatch');
  });

  it('refuses forms it cannot compute instead of unlocking', () => {
    const hash = 'CgWCYc1FAhTo79bfSjcF40eRb5U=';
    for (const attrs of [
      spun('WHIRLPOOL', hash, 10),
      spun('SHA-1', hash, 4294967295),
      spun('SHA-1', hash, -1),
      ` algorithmName="SHA-1" hashValue="not base64!" saltValue="AA==" spinCount="1"`,
      ` password="83AF" passwordAlgorithm="CRC"`,
      ` password="not hex"`,
    ]) {
      expect(verifySheetPassword(attrs, 'Secret')).toBe('unsupported');
    }
  });

  it('finds no password on a record without one', () => {
    for (const attrs of [' sheet="1"', '', ' sheet="1" password=""', ' objects="1" scenarios="1"']) {
      expect(hasSheetPassword(attrs)).toBe(false);
      expect(verifySheetPassword(attrs, 'anything')).toBe('match');
    }
    expect(hasSheetPassword(' sheet="1" password="83AF"')).toBe(true);
    expect(hasSheetPassword(' sheet="1" hashValue=""')).toBe(true);
  });

  it('reads attribute text as a file writes it', () => {
    expect(parseProtectionAttrs(` sheet='1'\n  password = "83AF" x:flag="a&amp;b&#x41;"`)).toEqual({
      sheet: '1',
      password: '83AF',
      'x:flag': 'a&bA',
    });
  });
});
