import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

const FETCH_MESSAGE =
  'Requests to the host go through the bridge module (src/bridge), the only place that fetches.';
const HOST_PATH_MESSAGE =
  'The /invoke and /host paths belong to the bridge module: call invoke() or a host facility.';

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
      // transport (fetch, the /invoke and /host paths) or import its internals.
      'no-restricted-imports': [
        'error',
        { patterns: [{ group: ['**/bridge/transport*'], message: 'Use the bridge module (bridge/index).' }] },
      ],
      'no-restricted-globals': ['error', { name: 'fetch', message: FETCH_MESSAGE }],
      'no-restricted-properties': [
        'error',
        ...['window', 'globalThis', 'self'].map((object) => ({
          object,
          property: 'fetch',
          message: FETCH_MESSAGE,
        })),
      ],
      'no-restricted-syntax': [
        'error',
        { selector: 'Literal[value=/^\\/(invoke|host)\\//]', message: HOST_PATH_MESSAGE },
        { selector: 'TemplateElement[value.raw=/^\\/(invoke|host)\\//]', message: HOST_PATH_MESSAGE },
      ],
    },
  },
  {
    files: ['src/bridge/**'],
    rules: {
      'no-restricted-imports': 'off',
      'no-restricted-globals': 'off',
      'no-restricted-properties': 'off',
      'no-restricted-syntax': 'off',
    },
  },
  {
    files: ['scripts/**/*.mjs'],
    languageOptions: { globals: globals.node },
  },
);
