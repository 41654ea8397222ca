import { afterEach, describe, expect, it, vi } from 'vitest';
import { BRIDGE_UNAVAILABLE, decodeBytesReply, encodeByteRequest, encodeRequest, hasBridge, invoke, shell } from './bridge';

function installHost(reply: (request: { kind: string; name: string; args: unknown }) => string | Promise<string>) {
  const requests: string[] = [];
  const post = vi.fn(async (text: string) => {
    requests.push(text);
    return reply(JSON.parse(text));
  });
  vi.stubGlobal('window', { __TOVALS_HOST__: { post } });
  return { requests, post };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('invoke', () => {
  it('sends a command request and resolves with the value', async () => {
    const host = installHost(() => JSON.stringify({ ok: true, value: { path: 'C:/a.tovals' } }));
    expect(hasBridge()).toBe(true);
    await expect(invoke('get_current_path', { extra: 1 })).resolves.toEqual({ path: 'C:/a.tovals' });
    expect(JSON.parse(host.requests[0])).toEqual({ kind: 'command', name: 'get_current_path', args: { extra: 1 } });
  });

  it('sends an empty argument object by default and maps a missing value to null', async () => {
    const host = installHost(() => '{"ok":true}');
    await expect(invoke('recent_files_clear')).resolves.toBeNull();
    expect(JSON.parse(host.requests[0]).args).toEqual({});
  });

  it('sends bytes as arrays of numbers, whatever view they come in', async () => {
    const host = installHost(() => '{"ok":true,"value":null}');
    const buffer = new Uint8Array([9, 0, 255, 1, 2, 3]).buffer;
    await invoke('write_xlsx_file', {
      path: 'x.xlsx',
      bytes: new Uint8Array([0, 1, 127, 128, 255]),
      nested: { raw: buffer, slice: new Uint8Array(buffer, 2, 2), empty: new Uint8Array(0) },
    });
    expect(JSON.parse(host.requests[0]).args).toEqual({
      path: 'x.xlsx',
      bytes: [0, 1, 127, 128, 255],
      nested: { raw: [9, 0, 255, 1, 2, 3], slice: [255, 1], empty: [] },
    });
  });

  it('leaves strings that look like the byte placeholder alone', () => {
    const text = encodeRequest('command', 'x', { a: '__tovals_bytes_0_0', b: new Uint8Array([7]) });
    expect(JSON.parse(text).args).toEqual({ a: '__tovals_bytes_0_0', b: [7] });
  });

  it('rejects with the exact error text of the host', async () => {
    installHost(() => JSON.stringify({ ok: false, error: 'could not read C:/x.tovals: No such file' }));
    await expect(invoke('read_tovals_file', { path: 'C:/x.tovals' })).rejects.toBe('could not read C:/x.tovals: No such file');
  });

  it('rejects with the text of a failed post and of an unreadable reply', async () => {
    installHost(() => Promise.reject(new Error('reply lost')));
    await expect(invoke('x')).rejects.toBe('reply lost');
    installHost(() => 'not json');
    await expect(invoke('x')).rejects.toMatch(/^invalid reply from host/);
  });

  it('rejects without a bridge', async () => {
    vi.stubGlobal('window', {});
    expect(hasBridge()).toBe(false);
    await expect(invoke('get_current_path')).rejects.toBe(BRIDGE_UNAVAILABLE);
    vi.unstubAllGlobals();
    await expect(invoke('get_current_path')).rejects.toBe('command bridge unavailable');
  });
});

describe('byte replies', () => {
  it.each([
    ['{"ok":true,"value":[0,1,127,128,255]}', [0, 1, 127, 128, 255]],
    ['{"ok":true,"value":[]}', []],
    ['{"ok":true,"value":[7]}', [7]],
  ])('reads %s straight into bytes', (text, bytes) => {
    const decoded = decodeBytesReply(text);
    expect(decoded).toBeInstanceOf(Uint8Array);
    expect([...(decoded as Uint8Array)]).toEqual(bytes);
  });

  it.each([
    '{"ok":true,"value":[256]}',
    '{"ok":true,"value":[1,]}',
    '{"ok":true,"value":[1, 2]}',
    '{"ok":true,"value":[1,2]',
    '{"ok":true,"value":[1,2]} ',
    '{"ok":true,"value":[-1]}',
    '{"ok":true,"value":[1.5]}',
    '{"ok":true,"value":[0001]}',
    '{"ok":true,"value":["a"]}',
    '{"ok":true,"value":[[1]]}',
    '{"ok":true,"value":{"a":1}}',
  ])('leaves %s to the generic parse', (text) => {
    expect(decodeBytesReply(text)).toBeNull();
  });

  it('answers invoke with a Uint8Array for a byte reply, and plain values otherwise', async () => {
    installHost((request) => (request.name === 'read_xlsx_file' ? '{"ok":true,"value":[80,75,3,4]}' : '{"ok":true,"value":[1,"x"]}'));
    const bytes = await invoke<Uint8Array>('read_xlsx_file', { path: 'a.xlsx' });
    expect([...bytes]).toEqual([80, 75, 3, 4]);
    await expect(invoke('other')).resolves.toEqual([1, 'x']);
  });
});

describe('byte channel', () => {
  type Answer = { status: number; body: BodyInit; channel?: boolean } | Error;
  // A host advertising the channel, with fetch answering as the host's scheme handler would.
  function installChannel(answer: (url: string, body: Uint8Array | string) => Answer) {
    const posted: string[] = [];
    const post = vi.fn(async (text: string) => {
      posted.push(text);
      return '{"ok":true,"value":[1,2]}';
    });
    vi.stubGlobal('window', { __TOVALS_HOST__: { post, byteChannel: '/__bytes/' } });
    const fetched: { url: string; body: Uint8Array | string }[] = [];
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      const body = init.body as Uint8Array | string;
      fetched.push({ url, body });
      const reply = answer(url, body);
      if (reply instanceof Error) throw reply;
      const headers: Record<string, string> = reply.channel === false ? {} : { 'X-Tovals-Channel': '1' };
      return new Response(reply.body, { status: reply.status, headers });
    });
    return { posted, fetched };
  }

  it('reads file bytes raw and never through the JSON bridge', async () => {
    const host = installChannel(() => ({ status: 200, body: new Uint8Array([80, 75, 0, 255]) }));
    for (const name of ['read_xlsx_file', 'read_docx_file']) {
      const bytes = await invoke<Uint8Array>(name, { path: '/a b/ü.xlsx' });
      expect(bytes).toBeInstanceOf(Uint8Array);
      expect([...bytes]).toEqual([80, 75, 0, 255]);
    }
    expect(host.fetched.map((f) => [f.url, JSON.parse(f.body as string)])).toEqual([
      ['/__bytes/read_xlsx_file', { path: '/a b/ü.xlsx' }],
      ['/__bytes/read_docx_file', { path: '/a b/ü.xlsx' }],
    ]);
    expect(host.posted).toEqual([]);
  });

  it('sends the contents of a write after a one-line JSON head', async () => {
    const host = installChannel(() => ({ status: 200, body: 'null' }));
    const contents = new Uint8Array([10, 0, 255, 10]);
    await expect(invoke('write_xlsx_file', { path: 'line\nbreak.xlsx', contents })).resolves.toBeNull();
    const body = host.fetched[0].body as Uint8Array;
    const newline = body.indexOf(10);
    expect(JSON.parse(new TextDecoder().decode(body.subarray(0, newline)))).toEqual({ path: 'line\nbreak.xlsx' });
    expect([...body.subarray(newline + 1)]).toEqual([10, 0, 255, 10]);
    // Other views of the bytes send the same body.
    expect(encodeByteRequest('write_xlsx_file', { path: 'line\nbreak.xlsx', contents: contents.buffer })).toEqual(body);
  });

  it('carries the document\'s text as UTF-8 both ways', async () => {
    const text = '{\n  "name": "Zürich \\"Q1\\" 😀"\n}';
    const host = installChannel((url) => (url.endsWith('read_tovals_file') ? { status: 200, body: new TextEncoder().encode(text) } : { status: 200, body: 'null' }));
    await expect(invoke('write_tovals_file', { path: '/d/b.tovals', contents: text })).resolves.toBeNull();
    await expect(invoke<string>('read_tovals_file', { path: '/d/b.tovals' })).resolves.toBe(text);
    const body = host.fetched[0].body as Uint8Array;
    const newline = body.indexOf(10);
    expect(JSON.parse(new TextDecoder().decode(body.subarray(0, newline)))).toEqual({ path: '/d/b.tovals' });
    expect(new TextDecoder().decode(body.subarray(newline + 1))).toBe(text);
    expect(JSON.parse(host.fetched[1].body as string)).toEqual({ path: '/d/b.tovals' });
    expect(host.posted).toEqual([]);
  });

  it('rejects with the host\'s error text as it is', async () => {
    installChannel(() => ({ status: 500, body: 'could not read /x.xlsx: File too large' }));
    await expect(invoke('read_xlsx_file', { path: '/x.xlsx' })).rejects.toBe('could not read /x.xlsx: File too large');
  });

  it.each([
    ['the fetch fails', () => new Error('network down')],
    ['the answer is not the channel\'s own', () => ({ status: 404, body: 'not found', channel: false })],
  ])('falls back to the JSON bridge when %s', async (_case, answer) => {
    const host = installChannel(answer as () => Answer);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const bytes = await invoke<Uint8Array>('read_xlsx_file', { path: '/a.xlsx' });
    expect([...bytes]).toEqual([1, 2]);
    expect(host.fetched).toHaveLength(1);
    expect(JSON.parse(host.posted[0])).toEqual({ kind: 'command', name: 'read_xlsx_file', args: { path: '/a.xlsx' } });
  });

  it('leaves other commands and a write without bytes to the JSON bridge', async () => {
    const host = installChannel(() => ({ status: 200, body: 'null' }));
    await invoke('get_current_path');
    await invoke('write_xlsx_file', { path: 'a.xlsx', contents: 'not bytes' });
    await invoke('write_tovals_file', { path: 'a.tovals', contents: 7 });
    expect(host.fetched).toEqual([]);
    expect(host.posted).toHaveLength(3);
  });
});

describe('shell', () => {
  it('sends its services with kind "shell"', async () => {
    const host = installHost(({ name }) => JSON.stringify({ ok: true, value: name === 'open_dialog' ? '/tmp/a.xlsx' : null }));
    const filters = [{ name: 'Excel Workbook', extensions: ['xlsx'] }];
    await expect(shell.openDialog({ title: 'Open', filters })).resolves.toBe('/tmp/a.xlsx');
    await expect(shell.saveDialog({ title: 'Save', defaultPath: 'Book.xlsx', filters })).resolves.toBeNull();
    await shell.messageBox({ title: 'ORVA Tovals', text: 'Broken', kind: 'error' });
    await shell.setWindowTitle('Book - ORVA Tovals');
    await shell.print();
    await shell.closeWindow();
    expect(host.requests.map((text) => JSON.parse(text))).toEqual([
      { kind: 'shell', name: 'open_dialog', args: { title: 'Open', filters } },
      { kind: 'shell', name: 'save_dialog', args: { title: 'Save', defaultPath: 'Book.xlsx', filters } },
      { kind: 'shell', name: 'message', args: { title: 'ORVA Tovals', text: 'Broken', kind: 'error' } },
      { kind: 'shell', name: 'set_title', args: { title: 'Book - ORVA Tovals' } },
      { kind: 'shell', name: 'print', args: {} },
      { kind: 'shell', name: 'close_window', args: {} },
    ]);
  });

  it('only logs a failure to set the title', async () => {
    installHost(() => '{"ok":false,"error":"no window"}');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(shell.setWindowTitle('T')).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('no window'));
    warn.mockRestore();
  });

  it('falls back to the page without a bridge', async () => {
    const page = { print: vi.fn(), close: vi.fn(), alert: vi.fn() };
    const document = { title: '' };
    vi.stubGlobal('window', page);
    vi.stubGlobal('document', document);
    await expect(shell.openDialog({ title: 'Open', filters: [] })).resolves.toBeNull();
    await expect(shell.saveDialog({ title: 'Save', defaultPath: 'a', filters: [] })).resolves.toBeNull();
    await shell.setWindowTitle('Untitled - ORVA Tovals');
    await shell.print();
    await shell.closeWindow();
    expect(document.title).toBe('Untitled - ORVA Tovals');
    expect(page.print).toHaveBeenCalledOnce();
    expect(page.close).toHaveBeenCalledOnce();
  });
});
