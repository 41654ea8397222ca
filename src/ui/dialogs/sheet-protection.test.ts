import { describe, expect, it } from 'vitest';
import { fnv1aPasswordHash, legacyPasswordVerifier, parseProtectionAttrs, verifySheetPassword } from '../../file/protection-hash';
import { PROTECTION_MESSAGES, passwordPairError, protectionAttrsFor, unprotectError } from './sheet-protection';

describe('protecting', () => {
  it.each([
    ['', '', null],
    ['', 'typed only here', null],
    ['secret', 'secret', null],
    ['secret', 'Secret', PROTECTION_MESSAGES.mismatch],
    ['secret', '', PROTECTION_MESSAGES.mismatch],
  ])('password %j with confirmation %j', (password, confirmation, error) => {
    expect(passwordPairError(password, confirmation)).toBe(error);
  });

  it('stores exactly sheet="1" without a password', () => {
    expect(protectionAttrsFor('')).toBe('sheet="1"');
  });

  it('stores a salted SHA-512 hash that verifies, and never the password', () => {
    const raw = protectionAttrsFor('pässword');
    expect(raw).not.toContain('pässword');
    const attrs = parseProtectionAttrs(raw);
    expect(attrs).toMatchObject({ sheet: '1', algorithmName: 'SHA-512', spinCount: '100000' });
    expect(atob(attrs.saltValue)).toHaveLength(16);
    expect(verifySheetPassword(raw, 'pässword')).toBe('match');
    expect(protectionAttrsFor('pässword')).not.toBe(raw);
  });
});

describe('unprotecting', () => {
  const legacy = `sheet="1" password="${legacyPasswordVerifier('open').toString(16).toUpperCase()}"`;
  const fnv = `sheet="1" password="${fnv1aPasswordHash('open')}" passwordAlgorithm="FNV-1a"`;
  const sha = protectionAttrsFor('open');
  const unknown = 'sheet="1" algorithmName="GOST R 34.11-94" hashValue="AAAA" saltValue="AAAA" spinCount="10"';

  it.each([
    ['no record', undefined, '', null],
    ['no password', 'sheet="1"', '', null],
    ['no password, something typed', 'sheet="1"', 'x', null],
    ['a hash, nothing typed', sha, '', PROTECTION_MESSAGES.passwordNeeded],
    ['a hash, wrong', sha, 'Open', PROTECTION_MESSAGES.wrongPassword],
    ['a hash, right', sha, 'open', null],
    ['legacy, wrong', legacy, 'shut', PROTECTION_MESSAGES.wrongPassword],
    ['legacy, right', legacy, 'open', null],
    ['FNV-1a, wrong', fnv, 'opem', PROTECTION_MESSAGES.wrongPassword],
    ['FNV-1a, right', fnv, 'open', null],
  ])('%s', (_label, raw, typed, error) => {
    expect(unprotectError(raw, typed)).toBe(error);
  });

  it('refuses an algorithm it cannot compute, naming it', () => {
    expect(unprotectError(unknown, 'anything')).toBe(
      'This sheet was protected with the GOST R 34.11-94 algorithm, which Tovals cannot check, so it cannot be unprotected here.',
    );
  });
});
