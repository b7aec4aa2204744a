// Runs synchronously in <head>: the stored theme (light/dark) or, for "system" and anything
// unreadable, the system's dark-mode preference.
(function () {
  var theme = 'system';
  try {
    var stored = JSON.parse(window.localStorage.getItem('quillo.settings.v1') || '{}');
    if (stored && (stored.theme === 'light' || stored.theme === 'dark')) theme = stored.theme;
  } catch (e) {
    theme = 'system';
  }
  if (theme === 'system') {
    theme = window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
  }
  document.documentElement.dataset.theme = theme;
  document.documentElement.style.colorScheme = theme;
})();
