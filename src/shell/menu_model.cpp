/*
 * Parses accelerator text into an Accelerator, renders it back as menu text, and supplies the
 * labels and shortcuts of standard items along with the MenuItem factories. parse_accelerator
 * peels "+"-separated tokens through modifier_bit, then names the final token with key_name using
 * the punctuation and word tables. display_text reverses that naming through key_display.
 * MenuItem::plain attaches a parsed accelerator, and standard_item a fixed one.
 */
#include "shell/menu_model.h"

#include <array>
#include <utility>

namespace zorvane::shell {

namespace {

// Uses ASCII only, so matching does not depend on the locale.
char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

// A spelling in accelerator text paired with the key name it stands for; key_display reads the
// punctuation pairs backwards.
struct Name {
  std::string_view text;
  std::string_view value;
};

// Keys written as a single punctuation character, with their key names.
constexpr std::array<Name, 11> kPunctuation{{{",", "Comma"},
                                             {"-", "Minus"},
                                             {".", "Period"},
                                             {"=", "Equal"},
                                             {";", "Semicolon"},
                                             {"/", "Slash"},
                                             {"\\", "Backslash"},
                                             {"'", "Quote"},
                                             {"`", "Backquote"},
                                             {"[", "BracketLeft"},
                                             {"]", "BracketRight"}}};

// Keys written as words (case-insensitive), with their key names.
constexpr std::array<Name, 21> kWords{
    {{"Plus", "Plus"},        {"Minus", "Minus"},    {"Space", "Space"},
     {"Tab", "Tab"},          {"Enter", "Enter"},    {"Return", "Enter"},
     {"Escape", "Escape"},    {"Esc", "Escape"},     {"Backspace", "Backspace"},
     {"Delete", "Delete"},    {"Insert", "Insert"},  {"Home", "Home"},
     {"End", "End"},          {"PageUp", "PageUp"},  {"PageDown", "PageDown"},
     {"Up", "ArrowUp"},       {"Down", "ArrowDown"}, {"Left", "ArrowLeft"},
     {"Right", "ArrowRight"}, {"Comma", "Comma"},    {"Period", "Period"}}};

struct ModifierName {
  std::string_view text;
  std::uint32_t bit;
};

// On the systems this program runs on, "Cmd" in "CmdOrCtrl" never applies.
constexpr std::array<ModifierName, 11> kModifiers{{{"CmdOrCtrl", kControl},
                                                   {"CommandOrControl", kControl},
                                                   {"Ctrl", kControl},
                                                   {"Control", kControl},
                                                   {"Shift", kShift},
                                                   {"Alt", kAlt},
                                                   {"Option", kAlt},
                                                   {"Super", kSuper},
                                                   {"Meta", kSuper},
                                                   {"Cmd", kSuper},
                                                   {"Command", kSuper}}};

// Matches whole tokens without regard to case: "ctrl" and "CTRL" give kControl, while "Ctl" is
// rejected and fails the whole parse.
std::optional<std::uint32_t> modifier_bit(std::string_view token) {
  for (const auto& m : kModifiers)
    if (equals_ignoring_case(token, m.text)) return m.bit;
  return std::nullopt;
}

// "F1" to "F24".
bool is_function_key(std::string_view token) {
  if (token.size() < 2 || token.size() > 3 || ascii_upper(token[0]) != 'F') return false;
  int n = 0;
  for (char c : token.substr(1)) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  // Leading zeros are refused: "F01" fails here while "F10" and "f5" pass, and anything from F25
  // up is refused.
  return token[1] != '0' && n >= 1 && n <= 24;
}

std::optional<std::string> key_name(std::string_view token) {
  if (token.size() == 1) {
    const char c = token[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
      return std::string("Key") + ascii_upper(c);
    if (c >= '0' && c <= '9') return std::string("Digit") + c;
    for (const auto& p : kPunctuation)
      if (token == p.text) return std::string(p.value);
    return std::nullopt;
  }
  // The function key comes out in upper case: "f11" becomes "F11".
  if (is_function_key(token)) return "F" + std::string(token.substr(1));
  for (const auto& w : kWords)
    if (equals_ignoring_case(token, w.text)) return std::string(w.value);
  return std::nullopt;
}

std::string key_display(const std::string& key) {
  // Reverses key_name for display: "KeyN" shows "N", "Digit0" shows "0", "Comma" shows "," and
  // "ArrowUp" shows "Up"; names with no shorter form, such as "PageUp" or "F11", show as they are.
  if (key.size() == 4 && key.starts_with("Key")) return key.substr(3);
  if (key.size() == 6 && key.starts_with("Digit")) return key.substr(5);
  if (key == "Plus") return "+";
  for (const auto& p : kPunctuation)
    if (key == p.value) return std::string(p.text);
  if (key.starts_with("Arrow")) return key.substr(5);
  if (key == "Escape") return "Esc";
  if (key == "Delete") return "Del";
  if (key == "Insert") return "Ins";
  return key;
}

}  // namespace

// Modifiers always appear in the order Ctrl, Alt, Shift, Win, whatever order the text used, so
// "Shift+Alt+K" displays as "Alt+Shift+K".
std::string Accelerator::display_text() const {
  std::string text;
  if (modifiers & kControl) text += "Ctrl+";
  if (modifiers & kAlt) text += "Alt+";
  if (modifiers & kShift) text += "Shift+";
  if (modifiers & kSuper) text += "Win+";
  return text + key_display(key);
}

std::optional<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator parsed;
  // Every token before the last "+" is a modifier; the rest is the key.
  while (true) {
    const std::size_t plus = text.find('+');
    if (plus == std::string_view::npos) break;
    // A "+" key cannot be written literally: in "Ctrl++" the second token is empty, is no
    // modifier, and the parse fails, which is why "Plus" is accepted as a word.
    const std::string_view token = text.substr(0, plus);
    const auto bit = modifier_bit(token);
    if (!bit) return std::nullopt;
    parsed.modifiers |= *bit;
    text.remove_prefix(plus + 1);
  }
  // An empty key, as in "Ctrl+", also fails, since key_name accepts no empty token.
  auto key = key_name(text);
  if (!key) return std::nullopt;
  parsed.key = std::move(*key);
  return parsed;
}

std::string_view standard_label(StandardAction action) {
  switch (action) {
    case StandardAction::Undo:
      return "Undo";
    case StandardAction::Redo:
      return "Redo";
    case StandardAction::Cut:
      return "Cu&t";
    case StandardAction::Copy:
      return "&Copy";
    case StandardAction::Paste:
      return "&Paste";
    case StandardAction::SelectAll:
      return "Select &All";
    case StandardAction::Minimize:
      return "&Minimize";
    case StandardAction::Quit:
      return "&Exit";
  }
  // Reached only by a value outside the enumerators.
  return {};
}

std::optional<Accelerator> standard_accelerator(StandardAction action) {
  // Each shortcut here is Control alone with a letter key.
  const auto ctrl = [](const char* key) { return Accelerator{kControl, key}; };
  switch (action) {
    case StandardAction::Undo:
      return ctrl("KeyZ");
    case StandardAction::Redo:
      return ctrl("KeyY");
    case StandardAction::Cut:
      return ctrl("KeyX");
    case StandardAction::Copy:
      return ctrl("KeyC");
    case StandardAction::Paste:
      return ctrl("KeyV");
    case StandardAction::SelectAll:
      return ctrl("KeyA");
    case StandardAction::Minimize:
      return ctrl("KeyM");
    case StandardAction::Quit:
      return std::nullopt;
  }
  return std::nullopt;
}

MenuItem MenuItem::plain(std::string id, std::string label, std::string_view accelerator) {
  MenuItem item;
  item.kind = MenuItemKind::Plain;
  item.id = std::move(id);
  item.label = std::move(label);
  item.accelerator_text = std::string(accelerator);
  // An unreadable shortcut leaves accelerator as nullopt, while accelerator_text still keeps the
  // text as written.
  if (!accelerator.empty()) item.accelerator = parse_accelerator(accelerator);
  return item;
}

MenuItem MenuItem::separator() {
  MenuItem item;
  item.kind = MenuItemKind::Separator;
  return item;
}

// The label and shortcut come from standard_label and standard_accelerator, and id stays empty.
MenuItem MenuItem::standard_item(StandardAction action) {
  MenuItem item;
  item.kind = MenuItemKind::Standard;
  item.standard = action;
  item.label = std::string(standard_label(action));
  item.accelerator = standard_accelerator(action);
  return item;
}

MenuItem MenuItem::submenu(std::string label, std::vector<MenuItem> items) {
  MenuItem item;
  item.kind = MenuItemKind::Submenu;
  item.label = std::move(label);
  item.items = std::move(items);
  return item;
}

}  // namespace zorvane::shell
