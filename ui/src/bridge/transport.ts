// The one transport to the host. In the desktop app the page is served from the app's own
// scheme and the host answers POST /invoke/<command>; quillo-bridge's loopback server answers
// the same paths and wants its run token, which arrives in the page address.
import { FAILURE_CODE_HEADER, FAILURE_CODES, type FailureCode } from './commands.gen';

const TOKEN_KEY = 'quillo.bridge.token';

function bridgeToken(): string | null {
  const fromUrl = new URLSearchParams(window.location.search).get('token');
  if (fromUrl) {
    window.sessionStorage.setItem(TOKEN_KEY, fromUrl);
    return fromUrl;
  }
  return window.sessionStorage.getItem(TOKEN_KEY);
}

export type Fetch = (input: string, init: RequestInit) => Promise<Response>;

// A refused request: the host's message exactly as written and, for the few failures the UI
// acts on instead of showing them, their code (sent beside the message, in a header).
export interface Failure {
  message: string;
  code: FailureCode | null;
}

export interface Transport {
  post(path: string, body: unknown): Promise<unknown>;
  // A page the core serves (a drawing under /image/…) as text.
  getText(path: string): Promise<string>;
}

const knownCode = (code: string | null): FailureCode | null =>
  FAILURE_CODES.find((known) => known === code) ?? null;

// Answers decode by content type: JSON values, or raw bytes as a Uint8Array. Any non-2xx
// answer rejects with a Failure: its body text, exactly as the host wrote it, and its code.
export async function decodeAnswer(response: Response): Promise<unknown> {
  if (!response.ok) {
    const failure: Failure = {
      message: await response.text(),
      code: knownCode(response.headers.get(FAILURE_CODE_HEADER)),
    };
    throw failure;
  }
  const type = response.headers.get('Content-Type') ?? '';
  if (type.startsWith('application/json')) {
    return JSON.parse(await response.text()) as unknown;
  }
  return new Uint8Array(await response.arrayBuffer());
}

export function httpTransport(fetchImpl: Fetch, token: string | null): Transport {
  const send = async (path: string, init: RequestInit & { headers: Record<string, string> }) => {
    if (token) init.headers['X-Quillo-Token'] = token;
    try {
      return await fetchImpl(path, init);
    } catch (error) {
      const failure: Failure = { message: `无法连接本机服务：${String(error)}`, code: null };
      throw failure;
    }
  };
  return {
    async post(path, body) {
      const headers = { 'Content-Type': 'application/json' };
      return decodeAnswer(await send(path, { method: 'POST', headers, body: JSON.stringify(body ?? {}) }));
    },
    async getText(path) {
      const response = await send(path, { method: 'GET', headers: {} });
      if (!response.ok) {
        const failure: Failure = { message: await response.text(), code: null };
        throw failure;
      }
      return response.text();
    },
  };
}

let current: Transport | null = null;

export function transport(): Transport {
  if (!current) current = httpTransport((input, init) => window.fetch(input, init), bridgeToken());
  return current;
}

// Where the page runs: inside the desktop app (its own scheme) or in a browser against
// quillo-bridge.
export function runsInDesktopApp(): boolean {
  return window.location.protocol === 'quillo:';
}
