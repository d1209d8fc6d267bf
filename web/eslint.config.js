// The page's lint rules: ESLint's, typescript-eslint's and Vue's recommended sets. Layout is Prettier's alone, so
// eslint-config-prettier switches off every rule that would argue with it.
import js from '@eslint/js'
import { defineConfig } from 'eslint/config'
import prettier from 'eslint-config-prettier'
import vue from 'eslint-plugin-vue'
import globals from 'globals'
import tseslint from 'typescript-eslint'

export default defineConfig(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  vue.configs['flat/recommended'],
  {
    files: ['**/*.vue'],
    languageOptions: { parserOptions: { parser: tseslint.parser } },
  },
  {
    languageOptions: { globals: { ...globals.browser } },
    rules: {
      // A leading underscore marks a parameter a signature needs but the body does not use.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    // The shell, the helpers and the host bridge sit below the features: a feature registers itself with them
    // (features/index.ts, handed over in main.ts), they never reach up into a feature.
    files: ['src/shell/**', 'src/lib/**', 'src/host/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/features(/|$)|(\\.\\./)+features(/|$))',
              message: 'The shell, lib/ and host/ import nothing from features/: register the feature instead.',
            },
          ],
        },
      ],
      'no-restricted-syntax': [
        'error',
        {
          // esquery's regular expressions end at the first "/", so the pattern spells it \x2F.
          selector: 'ImportExpression[source.value=/^(@\\x2Ffeatures|(\\.\\.\\x2F)+features)(\\x2F|$)/]',
          message: 'The shell, lib/ and host/ load nothing from features/: register the feature instead.',
        },
      ],
    },
  },
  {
    // Tests define small stand-in components next to the case that needs them.
    files: ['tests/**'],
    rules: { 'vue/one-component-per-file': 'off' },
  },
  {
    files: ['*.config.{js,ts}', 'generators/**'],
    languageOptions: { globals: { ...globals.node } },
  },
  prettier,
)
