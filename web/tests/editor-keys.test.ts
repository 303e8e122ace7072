/// <reference types="node" />
// Shortcut keys on every keyboard layout: what the page's shortcuts read for a key press.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { shortcutKey, withShortcutKey } from '../src/editor/shortcut-key';

test('a key typing another script reads as the US key in its place; Latin and ASCII keys keep their own', () => {
  const cases: [key: string, code: string, shift: boolean, read: string][] = [
    ['к', 'KeyR', false, 'r'], // Russian
    ['К', 'KeyR', true, 'R'],
    ['я', 'KeyZ', false, 'z'],
    ['ظ', 'Slash', false, '/'], // Arabic
    ['٠', 'Digit0', false, '0'],
    ['ς', 'KeyW', false, 'w'], // Greek
    ['.', 'Slash', false, '.'], // Russian's full stop is ASCII: the typed character wins
    ['a', 'KeyQ', false, 'a'], // AZERTY keeps its letters
    ['ü', 'BracketLeft', false, 'ü'], // so does QWERTZ, accents and all
    ['à', 'Digit0', false, 'à'],
    ['Escape', 'Escape', false, 'Escape'],
    ['ж', 'Semicolon', true, ':'],
    ['ж', 'IntlBackslash', false, 'ж'], // no US key there
  ];
  for (const [key, code, shiftKey, read] of cases) assert.equal(shortcutKey({ key, code, shiftKey }), read, `${key} on ${code}`);
});

test('the read event is the pressed one for everything but its key', () => {
  class Press extends Event {
    constructor(readonly key: string, readonly code: string, readonly shiftKey = false) {
      super('keydown', { cancelable: true });
    }
  }
  const latin = new Press('r', 'KeyR');
  assert.equal(withShortcutKey(latin as unknown as KeyboardEvent), latin);

  const pressed = new Press('к', 'KeyR');
  const read = withShortcutKey(pressed as unknown as KeyboardEvent);
  assert.equal(read.key, 'r');
  assert.equal(read.code, 'KeyR');
  assert.equal(read.cancelable, true);
  read.preventDefault();
  assert.equal(pressed.defaultPrevented, true);
});
