import { describe, expect, it } from 'vitest';
import { FAILURE_CODE_HEADER } from './commands.gen';
import { decodeAnswer, httpTransport, type Fetch } from './transport';

function answer(status: number, body: BodyInit, type: string): Response {
  return new Response(body, { status, headers: { 'Content-Type': type } });
}

describe('httpTransport', () => {
  it('posts JSON arguments to the command path with the run token', async () => {
    const seen: { input: string; init: RequestInit }[] = [];
    const fetchStub: Fetch = async (input, init) => {
      seen.push({ input, init });
      return answer(200, '["file","directory"]', 'application/json');
    };
    const result = await httpTransport(fetchStub, 'tok123').post('/invoke/inspect_paths', {
      paths: ['/a', '/b'],
    });
    expect(result).toEqual(['file', 'directory']);
    expect(seen[0].input).toBe('/invoke/inspect_paths');
    expect(seen[0].init.method).toBe('POST');
    expect(JSON.parse(String(seen[0].init.body))).toEqual({ paths: ['/a', '/b'] });
    expect((seen[0].init.headers as Record<string, string>)['X-Quillo-Token']).toBe('tok123');
  });

  it('omits the token header when there is no token (desktop scheme)', async () => {
    let headers: Record<string, string> = {};
    const fetchStub: Fetch = async (_input, init) => {
      headers = init.headers as Record<string, string>;
      return answer(200, 'null', 'application/json');
    };
    await expect(
      httpTransport(fetchStub, null).post('/invoke/emit_open_settings', undefined),
    ).resolves.toBeNull();
    expect(headers).not.toHaveProperty('X-Quillo-Token');
  });

  it('rejects with a failed network call turned into one message string', async () => {
    const fetchStub: Fetch = async () => {
      throw new TypeError('Load failed');
    };
    await expect(httpTransport(fetchStub, null).post('/invoke/x', {})).rejects.toEqual({
      message: '无法连接本机服务：TypeError: Load failed',
      code: null,
    });
  });
});

describe('httpTransport.getText', () => {
  it('gets a served drawing with the run token, and its refusal as the message', async () => {
    const seen: { input: string; init: RequestInit }[] = [];
    const fetchStub: Fetch = async (input, init) => {
      seen.push({ input, init });
      return input.endsWith('/gone')
        ? answer(404, '没有这张图片', 'text/plain; charset=utf-8')
        : answer(200, '<svg/>', 'image/svg+xml');
    };
    const http = httpTransport(fetchStub, 'tok123');
    await expect(http.getText('/image/abc')).resolves.toBe('<svg/>');
    expect(seen[0].init.method).toBe('GET');
    expect((seen[0].init.headers as Record<string, string>)['X-Quillo-Token']).toBe('tok123');
    await expect(http.getText('/image/gone')).rejects.toEqual({ message: '没有这张图片', code: null });
  });
});

describe('decodeAnswer', () => {
  it.each([
    ['JSON value', answer(200, '{"a":[1,"二"]}', 'application/json; charset=utf-8'), { a: [1, '二'] }],
    [
      'bytes',
      answer(200, new Uint8Array([0, 255, 7]), 'application/octet-stream'),
      new Uint8Array([0, 255, 7]),
    ],
    ['empty bytes', answer(200, new Uint8Array([]), 'application/octet-stream'), new Uint8Array([])],
  ])('decodes %s', async (_reason, response, expected) => {
    expect(await decodeAnswer(response)).toEqual(expected);
  });

  it('rejects with the error body exactly, not wrapped in an Error', async () => {
    const failure = decodeAnswer(
      answer(400, 'command read_local_file missing required key path', 'text/plain; charset=utf-8'),
    );
    await expect(failure).rejects.toEqual({
      message: 'command read_local_file missing required key path',
      code: null,
    });
  });

  it.each([
    ['a known code', 'lines-not-held', 'lines-not-held'],
    ['a code this UI does not know', 'something-else', null],
  ])('reads %s from the failure header beside the unchanged message', async (_reason, sent, code) => {
    const response = new Response('这个版本的内容已释放，请重新导入', {
      status: 400,
      headers: { 'Content-Type': 'text/plain; charset=utf-8', [FAILURE_CODE_HEADER]: sent },
    });
    await expect(decodeAnswer(response)).rejects.toEqual({
      message: '这个版本的内容已释放，请重新导入',
      code,
    });
  });
});
