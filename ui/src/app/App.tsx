import { useEffect, useState } from 'react';
import { appVersion, listen, runsInDesktopApp, startWindowDrag } from '../bridge';
import { handleShortcut } from './shortcuts';

// The window's root. The home screen, its slots and the other screens grow here; for now it
// shows the frame: a toolbar that drags the window and the product's heading.
export function App() {
  const [version, setVersion] = useState<string>('');
  const [settingsRequests, setSettingsRequests] = useState(0);

  useEffect(() => {
    appVersion().then(setVersion, () => setVersion(''));
    return listen('quillo://open-settings', () => setSettingsRequests((n) => n + 1));
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) =>
      handleShortcut(event, { dialogOpen: () => false, onError: (message) => console.error(message) });
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  return (
    <div className="quillo-window" data-screen="home" data-settings-requests={settingsRequests}>
      <header
        className="quillo-toolbar"
        style={{ height: 48, paddingLeft: runsInDesktopApp() ? 78 : 16, background: 'var(--chrome)' }}
        onMouseDown={(event) => {
          if (event.target === event.currentTarget && event.button === 0) startWindowDrag(event);
        }}
      />
      <main style={{ padding: '48px 64px' }}>
        <h1>Quillo · 织痕</h1>
        <p>拖入或选择两到五个版本，逐处查看它们之间的改动。</p>
        {version && <p className="quillo-version">版本 {version}</p>}
      </main>
    </div>
  );
}
