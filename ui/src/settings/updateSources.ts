// The update check's sources in the app (and quillo-bridge): the host's package version and the
// host's read of the download page; and opening the page in the system's browser.
import { appVersion, invoke } from '../bridge';
import type { DownloadPage, UpdateSources } from './updateCheck';

export const hostUpdateSources: UpdateSources = {
  currentVersion: appVersion,
  readPage: () => invoke<DownloadPage>('read_download_page'),
};

// Opens the download page in the system's browser; when that fails, the line to show instead.
export async function openDownloadPage(): Promise<string | null> {
  try {
    await invoke('open_download_page');
    return null;
  } catch {
    const url = await invoke<string>('download_page_address').catch(() => '');
    return `无法打开浏览器，请访问 ${url}`;
  }
}
