/*
 * Formats shortcuts as text and maps "KeyA" to "KeyZ" codes to their letter.
 */
#include "shell/shortcut.h"

namespace zorvane::shell {

std::string Shortcut::description() const {
  std::string text;
  const auto add = [&text](const char* part) {
    if (!text.empty()) text += '+';
    text += part;
  };
  if (modifiers & kControl) add("control");
  if (modifiers & kAlt) add("alt");
  if (modifiers & kShift) add("shift");
  if (modifiers & kSuper) add("super");
  add(key.c_str());
  return text;
}

char Shortcut::letter() const {
  // Exactly four characters with an upper-case fourth, so "KeyAB" or "Keyb" give 0 and "KeyR"
  // gives 'R'.
  if (key.size() == 4 && key.starts_with("Key") && key[3] >= 'A' && key[3] <= 'Z') return key[3];
  return 0;
}

}  // namespace zorvane::shell
