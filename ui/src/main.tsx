import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { installHostEventEntry } from './bridge';
import { App } from './app/App';
import { followSystemTheme, type StoredTheme } from './theme/theme';
import { parseTheme, readStoredSettings } from './settings/storedSettings';
import './theme/theme.css';

installHostEventEntry();

const storedTheme = (): StoredTheme => parseTheme(readStoredSettings());
followSystemTheme(storedTheme);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
