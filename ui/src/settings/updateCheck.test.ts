import { describe, expect, it } from 'vitest';
import { CheckAbandoned, checkForUpdate, releasedVersion, resultLine, UPDATE_TEXTS } from './updateCheck';

const PAGE = 'https://quillo.example/quillo/';

describe('comparing the released version with the running one', () => {
  it.each([
    ['numbers compare as numbers, not text', '0.1.10', '0.1.2', '发现新版本 0.1.10，当前版本 0.1.2'],
    [
      'a release supersedes its pre-release',
      '0.2.0',
      '0.2.0-beta.1',
      '发现新版本 0.2.0，当前版本 0.2.0-beta.1',
    ],
    ['the build part is ignored', '0.2.0', '0.2.0+build5', '已是最新版本 0.2.0+build5'],
    ['older release', '0.1.9', '0.2.0', '当前版本 0.2.0 高于官网正式版 0.1.9'],
    [
      'numbers beyond any machine integer',
      '1.0.123456789012345678901234567890',
      '1.0.123456789012345678901234567889',
      '发现新版本 1.0.123456789012345678901234567890，当前版本 1.0.123456789012345678901234567889',
    ],
    ['major decides before minor', '1.0.0', '0.99.99', '发现新版本 1.0.0，当前版本 0.99.99'],
  ])('%s', (_why, released, current, text) => {
    expect(resultLine(released, current).text).toBe(text);
  });

  it.each(['0.2', 'v0.2.0', '0.2.0-', '0.2.0+', '0.2.0-beta!', ''])(
    'refuses the current version «%s»',
    (current) => {
      expect(() => resultLine('0.2.0', current)).toThrow(UPDATE_TEXTS.unrecognisedCurrent);
    },
  );
});

describe('the version the page announces', () => {
  it.each([
    ['meta tag', '<META Name="quillo-version" CONTENT="0.3.1">', '0.3.1'],
    [
      'meta tag with other attributes',
      '<meta charset="utf-8"><meta id=v name="quillo-version" lang=en content="1.2.3"/>',
      '1.2.3',
    ],
    [
      'meta tag wins over a link',
      `<a href="${PAGE}downloads/Quillo-9.9.9-arm64.dmg"></a><meta name="quillo-version" content="1.0.0">`,
      '1.0.0',
    ],
    [
      'disk image link under the page',
      '<a class="btn" href="/quillo/downloads/Quillo-0.3.0-arm64.dmg">下载</a>',
      '0.3.0',
    ],
    ['Debian package link', `<a href="${PAGE}downloads/quillo_0.4.2_amd64.deb">deb</a>`, '0.4.2'],
    ['relative link resolved against the page', "<a href='downloads/Quillo-2.0.0-arm64.dmg'>", '2.0.0'],
    [
      'links elsewhere are skipped for the first one under the page',
      '<a href="https://mirror.example/quillo/downloads/Quillo-5.0.0-arm64.dmg"></a><a href="/quillo/downloads/Quillo-0.3.0-arm64.dmg">',
      '0.3.0',
    ],
  ])('%s', (_why, page, version) => {
    expect(releasedVersion(page, PAGE)).toBe(version);
  });

  it.each([
    ['leading zero', '<meta name="quillo-version" content="01.2.3">'],
    ['pre-release announced', '<meta name="quillo-version" content="1.2.3-rc1">'],
    ['another meta name', '<meta name="version" content="1.2.3">'],
    ['content before name', '<meta content="1.2.3" name="quillo-version">'],
    ['link to another path', '<a href="/other/downloads/Quillo-1.2.3-arm64.dmg">'],
    ['link to another file name', '<a href="/quillo/downloads/Quillo-1.2.3-x64.dmg">'],
    ['nothing at all', '<html><body>维护中</body></html>'],
  ])('refuses: %s', (_why, page) => {
    expect(() => releasedVersion(page, PAGE)).toThrow(UPDATE_TEXTS.unrecognisedRelease);
  });
});

describe('one check', () => {
  const never = new Promise<void>(() => undefined);
  const page = (status: number, text: string) => async () => ({ url: PAGE, status, text });

  it.each([
    [
      'newer',
      page(200, '<meta name="quillo-version" content="0.3.0">'),
      '发现新版本 0.3.0，当前版本 0.1.2',
      true,
    ],
    [
      'equal, ranged answer',
      page(206, '<meta name="quillo-version" content="0.1.2">'),
      '已是最新版本 0.1.2',
      false,
    ],
    ['page down', page(503, ''), UPDATE_TEXTS.pageDown, true],
    ['malformed page', page(200, '<p>'), UPDATE_TEXTS.unrecognisedRelease, true],
    ['host message passed on', () => Promise.reject(UPDATE_TEXTS.offline), UPDATE_TEXTS.offline, true],
    ['anything else', () => Promise.reject(new TypeError('x')), UPDATE_TEXTS.failed, true],
  ])('%s', async (_why, readPage, text, offerPage) => {
    const outcome = await checkForUpdate({ currentVersion: async () => '0.1.2', readPage }, never);
    expect(outcome).toEqual({ text, offerPage });
  });

  it('gives up after the time limit', async () => {
    const outcome = await checkForUpdate(
      { currentVersion: async () => '0.1.2', readPage: () => new Promise(() => undefined) },
      never,
      20,
    );
    expect(outcome).toEqual({ text: UPDATE_TEXTS.timedOut, offerPage: true });
  });

  it('is abandoned when the dialog closes', async () => {
    let close = () => undefined as void;
    const closed = new Promise<void>((resolve) => (close = resolve));
    const running = checkForUpdate(
      { currentVersion: async () => '0.1.2', readPage: () => new Promise(() => undefined) },
      closed,
    );
    close();
    await expect(running).rejects.toBeInstanceOf(CheckAbandoned);
  });
});
