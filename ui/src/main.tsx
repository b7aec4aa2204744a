import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { installHostEventEntry } from './bridge';
import { App } from './app/App';
import './theme/theme.css';

installHostEventEntry();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
