import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { installHostEventEntry } from './bridge';
import { App } from './app/App';
import { followSystemTheme, type StoredTheme } from './theme/theme';
import './theme/theme.css';

installHostEventEntry();

function storedTheme(): StoredTheme {
  try {
    const stored = JSON.parse(window.localStorage.getItem('quillo.settings.v1') ?? '{}') as {
      theme?: unknown;
    };
    return stored.theme === 'light' || stored.theme === 'dark' ? stored.theme : 'system';
  } catch {
    return 'system';
  }
}
followSystemTheme(storedTheme);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
