// Building the component's English dictionary from several nested string tables.

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function mergeInto(target: Record<string, unknown>, source: Record<string, unknown>): void {
  for (const key of Object.keys(source)) {
    const incoming = source[key];
    if (incoming === undefined) continue;
    const current = target[key];
    if (isPlainObject(current) && isPlainObject(incoming)) {
      // Copy before descending so that no source object is ever modified.
      const merged = { ...current };
      mergeInto(merged, incoming);
      target[key] = merged;
    } else if (isPlainObject(incoming)) {
      const copy = {};
      mergeInto(copy, incoming);
      target[key] = copy;
    } else {
      target[key] = incoming;
    }
  }
}

// Later sources win leaf by leaf; plain objects merge recursively, arrays and scalars replace.
export function mergeLocales(...sources: Array<Record<string, unknown> | undefined>): Record<string, unknown> {
  const result: Record<string, unknown> = {};
  for (const source of sources) {
    if (isPlainObject(source)) mergeInto(result, source);
  }
  return result;
}

export function leafEntries(tree: unknown): Array<[string[], unknown]> {
  const leaves: Array<[string[], unknown]> = [];
  const walk = (node: unknown, path: string[]) => {
    if (isPlainObject(node)) {
      for (const key of Object.keys(node)) walk(node[key], [...path, key]);
    } else {
      leaves.push([path, node]);
    }
  };
  walk(tree, []);
  return leaves;
}

function branchAt(tree: Record<string, unknown>, path: string[]): unknown {
  let node: unknown = tree;
  for (const key of path) {
    if (!isPlainObject(node)) return undefined;
    node = node[key];
  }
  return node;
}

function treeFromLeaves(leaves: Iterable<[string[], unknown]>): Record<string, unknown> {
  const root: Record<string, unknown> = {};
  for (const [path, value] of leaves) {
    let node = root;
    path.slice(0, -1).forEach((key) => {
      if (!isPlainObject(node[key])) node[key] = {};
      node = node[key] as Record<string, unknown>;
    });
    node[path[path.length - 1]] = value;
  }
  return root;
}

// A branch of our dictionaries and the places where the component reads the same strings.
export interface LocaleRoute {
  from: string[];
  to: string[][];
}

// Copies our strings onto the component's own keys, but only onto leaves that the component
// already has, so the result adds no unused keys and keeps every placeholder it expects.
export function routeLocaleBranches(
  ours: Record<string, unknown>,
  component: Record<string, unknown>,
  routes: LocaleRoute[],
): Record<string, unknown> {
  const routed: Array<[string[], unknown]> = [];
  for (const route of routes) {
    const branch = branchAt(ours, route.from);
    if (branch === undefined) continue;
    for (const target of route.to) {
      const present = branchAt(component, target);
      if (present === undefined) continue;
      if (!isPlainObject(branch)) {
        if (!isPlainObject(present)) routed.push([target, branch]);
        continue;
      }
      for (const [relative, value] of leafEntries(branch)) {
        const path = [...target, ...relative];
        const existing = branchAt(component, path);
        if (existing !== undefined && !isPlainObject(existing)) routed.push([path, value]);
      }
    }
  }
  return treeFromLeaves(routed);
}
