// Shown while the stored settings could not be read; "重试读取" loads them again.
export function SettingsBanner({ onRetry }: { onRetry: () => void }) {
  return (
    <div className="quillo-settings-banner" role="alert">
      本机模型配置读取失败，请检查存储权限后重试。
      <button type="button" className="quillo-link" onClick={onRetry}>
        重试读取
      </button>
    </div>
  );
}
