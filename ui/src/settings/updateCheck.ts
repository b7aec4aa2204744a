// The update check: which version the product's download page announces, how it compares
// with the running one, and the line the settings dialog shows for the outcome. Nothing runs
// by itself: the user asks, and updating means downloading from the page.

export const UPDATE_TEXTS = {
  pageDown: '官网暂时不可用，请稍后重试',
  unrecognisedRelease: '无法识别官网发布的版本，请查看下载页',
  unrecognisedCurrent: '无法识别当前应用版本',
  timedOut: '检查更新超时，请重试',
  offline: '无法连接官网，请检查网络后重试',
  failed: '检查失败，请稍后重试',
} as const;

// Only the first 128 KiB of the page are read; the check gives up after this long.
export const CHECK_TIME_LIMIT_MS = 10_000;

// Three decimal numbers of any size, an optional pre-release and an optional build part.
const VERSION_TEXT = /^(\d+)\.(\d+)\.(\d+)(-[0-9A-Za-z_.-]+)?(\+[0-9A-Za-z_.-]+)?$/;
// What the page may announce: three numbers without leading zeros, nothing else.
const RELEASE = /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)$/;

// +1 when `released` is newer than `current`, −1 when older, 0 when the same. The numbers
// compare as integers of unlimited size; a release supersedes its own pre-releases; the
// current version's build part is ignored.
export function compareRelease(released: string, current: string): -1 | 0 | 1 {
  const c = VERSION_TEXT.exec(current);
  if (!c) throw UPDATE_TEXTS.unrecognisedCurrent;
  const r = RELEASE.exec(released);
  if (!r) throw UPDATE_TEXTS.unrecognisedRelease;
  for (let i = 1; i <= 3; i += 1) {
    const a = BigInt(r[i]);
    const b = BigInt(c[i]);
    if (a !== b) return a > b ? 1 : -1;
  }
  return c[4] ? 1 : 0;
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

const META_TAG = /<meta\b([^>]*)>/gi;
const NAME_THEN_CONTENT = /\bname\s*=\s*"([^"]*)"[^>]*?\bcontent\s*=\s*"([^"]*)"/i;
const HREF = /<a\b[^>]*?\bhref\s*=\s*(?:"([^"]*)"|'([^']*)')/gi;

// The version the page announces: the `quillo-version` meta tag, else the first download link
// under the page's `downloads/` path (the disk image or the Debian package). Refuses a page
// that announces nothing readable.
export function releasedVersion(pageText: string, pageUrl: string): string {
  let found: string | null = null;
  for (const meta of pageText.matchAll(META_TAG)) {
    const attributes = NAME_THEN_CONTENT.exec(meta[1]);
    if (attributes && attributes[1] === 'quillo-version') {
      found = attributes[2];
      break;
    }
  }
  if (found === null) {
    const link = new RegExp(
      `^${escapeRegExp(pageUrl)}downloads/(?:Quillo-(\\d+\\.\\d+\\.\\d+)-arm64\\.dmg|quillo_(\\d+\\.\\d+\\.\\d+)_amd64\\.deb)$`,
    );
    for (const anchor of pageText.matchAll(HREF)) {
      let target: string;
      try {
        target = new URL(anchor[1] ?? anchor[2], pageUrl).href;
      } catch {
        continue;
      }
      const match = link.exec(target);
      if (match) {
        found = match[1] ?? match[2];
        break;
      }
    }
  }
  if (found === null || !RELEASE.test(found)) throw UPDATE_TEXTS.unrecognisedRelease;
  return found;
}

export function resultLine(released: string, current: string): { text: string; newer: boolean } {
  const order = compareRelease(released, current);
  if (order > 0) return { text: `发现新版本 ${released}，当前版本 ${current}`, newer: true };
  if (order < 0) return { text: `当前版本 ${current} 高于官网正式版 ${released}`, newer: false };
  return { text: `已是最新版本 ${current}`, newer: false };
}

export interface DownloadPage {
  url: string;
  status: number;
  text: string;
}

export interface UpdateSources {
  currentVersion(): Promise<string>;
  // The first 128 KiB of the download page. Fails with the text to show (offline, timed out).
  readPage(): Promise<DownloadPage>;
}

export interface UpdateOutcome {
  text: string;
  // "打开官网下载页" is offered after a newer version and after every failure.
  offerPage: boolean;
}

export class CheckAbandoned extends Error {}

// One check: both versions asked at once, given up after the time limit or when `abandon`
// resolves (the dialog closed), which rejects with CheckAbandoned.
export async function checkForUpdate(
  sources: UpdateSources,
  abandon: Promise<void>,
  timeLimitMs = CHECK_TIME_LIMIT_MS,
): Promise<UpdateOutcome> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(UPDATE_TEXTS.timedOut), timeLimitMs);
  });
  const abandoned = abandon.then(() => {
    throw new CheckAbandoned();
  });
  try {
    const work = Promise.all([sources.currentVersion(), sources.readPage()]).then(([current, page]) => {
      if (page.status < 200 || page.status > 299) throw UPDATE_TEXTS.pageDown;
      return resultLine(releasedVersion(page.text, page.url), current);
    });
    const line = await Promise.race([work, timeout, abandoned]);
    return { text: line.text, offerPage: line.newer };
  } catch (error) {
    if (error instanceof CheckAbandoned) throw error;
    return { text: typeof error === 'string' && error !== '' ? error : UPDATE_TEXTS.failed, offerPage: true };
  } finally {
    clearTimeout(timer);
  }
}
