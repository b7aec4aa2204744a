// One request to the active model connection in any of the three protocols: the URL, headers
// and body it sends, the answer text it reads back, and the message of every way it fails.
import { invoke } from '../bridge';
import { REVIEW_SYSTEM_PROMPT } from './prompts';

export type Provider = 'claude' | 'openai' | 'ollama';

// What a request needs of a model preset; the settings own the full record.
export interface ModelConnection {
  id: string;
  provider: Provider;
  baseUrl: string;
  model: string;
  auth?: 'x-api-key' | 'bearer';
}

// The public hosts of the two default connections: these never answer without a key.
const PUBLIC_API_HOSTS = ['api.anthropic.com', 'api.openai.com'];

export const BAD_URL = '请填写完整的接口地址';
export const NOT_HTTP_URL = '请填写 HTTP(S) 接口地址，密钥请填在 API Key 一栏';
export const NO_MODEL = '请填写中转站提供的模型名称';
export const NO_KEY = '请先在偏好设置里填写 API Key，或选择已配置的中转站';
export const KEY_WITH_LINE_BREAK = 'API Key 含有换行';
export const CONNECTION_FAILED = '连接失败，请检查接口地址、网络和浏览器跨域设置';
export const NOT_JSON = '接口返回了非 JSON 内容，请核对接口路径';
export const NO_TEXT = '模型未返回文本，请核对协议与模型名称';

// A request failure with the message shown where the request was made.
export class ModelError extends Error {}

// The base URL as a URL, or the message saying why it cannot be one.
export function checkBaseUrl(baseUrl: string): URL {
  const text = baseUrl.trim();
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    throw new ModelError(BAD_URL);
  }
  const plain = url.protocol === 'https:' || url.protocol === 'http:';
  if (!plain || url.username || url.password || url.search || url.hash || /[?#]/.test(text)) {
    throw new ModelError(NOT_HTTP_URL);
  }
  return url;
}

const ENDPOINTS: Record<Provider, string> = {
  claude: '/messages',
  ollama: '/api/chat',
  openai: '/chat/completions',
};

export function endpointUrl(provider: Provider, baseUrl: string): string {
  const url = checkBaseUrl(baseUrl);
  const endpoint = ENDPOINTS[provider];
  let path = url.pathname.replace(/\/+$/, '');
  if (!path.endsWith(endpoint)) {
    if (path === '' && provider !== 'ollama') path = '/v1';
    path += endpoint;
  }
  return url.origin + path;
}

export interface ModelRequest {
  url: string;
  headers: Record<string, string>;
  body: Record<string, unknown>;
}

export interface RequestOptions {
  minimal?: boolean;
  systemPrompt?: string;
}

export function buildRequest(
  connection: ModelConnection,
  key: string,
  userText: string,
  { minimal = false, systemPrompt = REVIEW_SYSTEM_PROMPT }: RequestOptions = {},
): ModelRequest {
  const { provider } = connection;
  const url = endpointUrl(provider, connection.baseUrl);
  const model = connection.model.trim();
  if (!model) throw new ModelError(NO_MODEL);
  const secret = key.trim();
  if (!secret && PUBLIC_API_HOSTS.includes(new URL(url).hostname)) throw new ModelError(NO_KEY);
  if (/[\r\n]/.test(secret)) throw new ModelError(KEY_WITH_LINE_BREAK);

  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  const user = { role: 'user', content: userText };
  if (provider === 'claude') {
    headers['anthropic-version'] = '2023-06-01';
    if (secret && connection.auth === 'bearer') headers.Authorization = `Bearer ${secret}`;
    else if (secret) headers['x-api-key'] = secret;
    const body: Record<string, unknown> = { model, messages: [user], stream: false };
    if (!minimal) {
      body.system = [{ type: 'text', text: systemPrompt, cache_control: { type: 'ephemeral' } }];
    }
    body.max_tokens = minimal ? 32 : systemPrompt === REVIEW_SYSTEM_PROMPT ? 1024 : 3072;
    return { url, headers, body };
  }
  if (secret) headers.Authorization = `Bearer ${secret}`;
  const messages = minimal ? [user] : [{ role: 'system', content: systemPrompt }, user];
  return { url, headers, body: { model, messages, stream: false } };
}

const STATUS_TEXTS: Record<number, string> = {
  401: '认证失败，请核对 API Key 和认证方式',
  403: '访问被拒绝，请核对模型权限',
  404: '接口或模型不存在，请核对路径和模型名称',
  408: '接口请求超时',
  429: '请求限流或配额不足，请稍后重试',
  504: '中转站等待模型超时',
};

export const statusMessage = (status: number): string =>
  `HTTP ${status} · ${STATUS_TEXTS[status] ?? '请检查模型服务'}`;

const field = (value: unknown, key: string | number): unknown =>
  value !== null && typeof value === 'object' ? (value as Record<string, unknown>)[key] : undefined;

// The answer text of a response with the given HTTP status, trimmed.
export function readAnswer(provider: Provider, status: number, text: string): string {
  if (status < 200 || status > 299) throw new ModelError(statusMessage(status));
  let json: unknown;
  try {
    json = JSON.parse(text);
  } catch {
    throw new ModelError(NOT_JSON);
  }
  let answer: unknown;
  if (provider === 'claude') {
    const content = field(json, 'content');
    const item = Array.isArray(content) ? content.find((part) => field(part, 'type') === 'text') : undefined;
    answer = field(item, 'text');
  } else if (provider === 'ollama') {
    answer = field(field(json, 'message'), 'content');
  } else {
    answer = field(field(field(field(json, 'choices'), 0), 'message'), 'content');
  }
  if (typeof answer !== 'string' || !answer.trim()) throw new ModelError(NO_TEXT);
  return answer.trim();
}

// Carries a built request and answers [HTTP status, response text].
export type ModelPost = (request: ModelRequest, signal?: AbortSignal) => Promise<[number, string]>;

function throwIfCancelled(signal?: AbortSignal): void {
  if (signal?.aborted) throw signal.reason ?? new DOMException('cancelled', 'AbortError');
}

export async function requestModel(
  post: ModelPost,
  connection: ModelConnection,
  key: string,
  userText: string,
  options: RequestOptions & { signal?: AbortSignal } = {},
): Promise<string> {
  throwIfCancelled(options.signal);
  const request = buildRequest(connection, key, userText, options);
  throwIfCancelled(options.signal);
  const [status, text] = await post(request, options.signal);
  throwIfCancelled(options.signal);
  return readAnswer(connection.provider, status, text);
}

// Posting through the host's model transport (the desktop app, or quillo-bridge for a page in a
// browser: every page has one); its refusals — time-out, connection, size — carry their own
// message.
export const hostPost: ModelPost = async (request) => {
  try {
    return await invoke<[number, string]>('post_model', { ...request });
  } catch (message) {
    throw new ModelError(typeof message === 'string' ? message : CONNECTION_FAILED);
  }
};
