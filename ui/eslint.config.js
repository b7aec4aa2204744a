import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

export default tseslint.config(
  { ignores: ['dist', 'node_modules', 'public'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // The host is reached only through the bridge module: nothing else may speak the
      // transport (fetch to /invoke, /host) or import its internals.
      'no-restricted-imports': [
        'error',
        { patterns: [{ group: ['**/bridge/transport*'], message: 'Use the bridge module (bridge/index).' }] },
      ],
    },
  },
  {
    files: ['src/bridge/**'],
    rules: { 'no-restricted-imports': 'off' },
  },
);
