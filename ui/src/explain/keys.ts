// Cache keys: SHA-256 digests of compact JSON arrays, so that the same excerpt sent over the
// same connection to the same model with the same prompt is found again.
import type { ModelConnection } from './request';

export const NO_DIGEST = '请在桌面应用、localhost 或 HTTPS 页面中使用解读缓存';

export async function sha256Hex(text: string): Promise<string> {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) throw new Error(NO_DIGEST);
  const digest = new Uint8Array(await subtle.digest('SHA-256', new TextEncoder().encode(text)));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

export const connectionScope = (connection: ModelConnection): string =>
  JSON.stringify([connection.id, connection.baseUrl.trim(), connection.auth ?? null]);

export const cacheKey = (
  connection: ModelConnection,
  promptId: string,
  left: string,
  right: string,
): Promise<string> =>
  sha256Hex(
    JSON.stringify([
      connection.provider,
      connection.model.trim(),
      promptId + connectionScope(connection),
      left,
      right,
    ]),
  );

export const excerptId = (left: string, right: string): Promise<string> =>
  sha256Hex(JSON.stringify([left, right]));
