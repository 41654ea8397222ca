import { describe, expect, it } from 'vitest';
import { leafEntries, mergeLocales, routeLocaleBranches } from './locale';

describe('mergeLocales', () => {
  it('keeps both branches when two sources share a top-level key', () => {
    const merged = mergeLocales(
      { sheet: { cf: { title: 'Conditional Formatting' } } },
      { sheet: { numfmt: { title: 'Number format' } } },
    );
    expect(merged).toEqual({
      sheet: { cf: { title: 'Conditional Formatting' }, numfmt: { title: 'Number format' } },
    });
  });

  it('lets a later source win leaf by leaf', () => {
    const merged = mergeLocales({ a: { b: 'old', c: 'kept' } }, { a: { b: 'new' } });
    expect(merged).toEqual({ a: { b: 'new', c: 'kept' } });
  });

  it('replaces arrays and scalars instead of merging them', () => {
    const merged = mergeLocales(
      { list: ['a', 'b', 'c'], leaf: 'text', branch: { x: '1' } },
      { list: ['z'], leaf: { now: 'object' }, branch: 'now a string' },
    );
    expect(merged).toEqual({ list: ['z'], leaf: { now: 'object' }, branch: 'now a string' });
  });

  it('keeps the old value when a source lacks the key or holds undefined', () => {
    const merged = mergeLocales({ a: 'one', b: 'two' }, { b: undefined }, undefined, {});
    expect(merged).toEqual({ a: 'one', b: 'two' });
  });

  it('never modifies its sources', () => {
    const first = { sheet: { cf: { title: 'A' } } };
    const second = { sheet: { cf: { title: 'B' }, numfmt: { title: 'C' } } };
    const snapshot = JSON.stringify([first, second]);
    const merged = mergeLocales(first, second);
    (merged.sheet as { cf: { title: string } }).cf.title = 'changed';
    expect(JSON.stringify([first, second])).toBe(snapshot);
  });
});

describe('routeLocaleBranches', () => {
  const component = {
    'new-ui': { dialog: { title: 'Theirs', extra: 'Only theirs' }, label: 'Theirs label' },
    'new-core': { dialog: { title: 'Core' } },
  };

  it('copies our leaves onto every target that already has them, and nothing else', () => {
    const ours = { old: { dialog: { title: 'Ours', unknown: 'Not in the component' }, label: 'Ours label' } };
    const routed = routeLocaleBranches(ours, component, [{ from: ['old'], to: [['new-ui'], ['new-core']] }]);
    expect(routed).toEqual({
      'new-ui': { dialog: { title: 'Ours' }, label: 'Ours label' },
      'new-core': { dialog: { title: 'Ours' } },
    });
  });

  it('routes a single leaf onto a leaf and ignores missing branches or targets', () => {
    const ours = { shortcut: 'Ours label' };
    const routed = routeLocaleBranches(ours, component, [
      { from: ['shortcut'], to: [['new-ui', 'label'], ['new-ui', 'dialog']] },
      { from: ['absent'], to: [['new-ui']] },
      { from: ['shortcut'], to: [['no-such-namespace']] },
    ]);
    expect(routed).toEqual({ 'new-ui': { label: 'Ours label' } });
  });

  it('lists leaves with their full paths', () => {
    expect(leafEntries({ a: { b: 'x', c: { d: 'y' } }, e: 'z' })).toEqual([
      [['a', 'b'], 'x'],
      [['a', 'c', 'd'], 'y'],
      [['e'], 'z'],
    ]);
  });
});
