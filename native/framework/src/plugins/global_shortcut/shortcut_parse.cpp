// Shortcut texts into modifiers, a key and the accelerator text the key grabber understands.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "fw/plugins/shortcut.h"

namespace fw {
namespace {

// `code` is compared without regard to case but handed back in the spelling given here; `x_name`
// goes into the accelerator as it stands.
struct NamedKey {
  std::string_view code;    // keyboard code value
  std::string_view x_name;  // X key name
};

// Keys beyond letters, digits and function keys, by their code values.
constexpr std::array kNamedKeys{
    NamedKey{"Space", "space"},
    NamedKey{"Enter", "Return"},
    NamedKey{"Tab", "Tab"},
    NamedKey{"Escape", "Escape"},
    NamedKey{"Backspace", "BackSpace"},
    NamedKey{"Delete", "Delete"},
    NamedKey{"Insert", "Insert"},
    NamedKey{"Home", "Home"},
    NamedKey{"End", "End"},
    NamedKey{"PageUp", "Page_Up"},
    NamedKey{"PageDown", "Page_Down"},
    NamedKey{"ArrowUp", "Up"},
    NamedKey{"ArrowDown", "Down"},
    NamedKey{"ArrowLeft", "Left"},
    NamedKey{"ArrowRight", "Right"},
    NamedKey{"Minus", "minus"},
    NamedKey{"Equal", "equal"},
    NamedKey{"BracketLeft", "bracketleft"},
    NamedKey{"BracketRight", "bracketright"},
    NamedKey{"Backslash", "backslash"},
    NamedKey{"Semicolon", "semicolon"},
    NamedKey{"Quote", "apostrophe"},
    NamedKey{"Backquote", "grave"},
    NamedKey{"Comma", "comma"},
    NamedKey{"Period", "period"},
    NamedKey{"Slash", "slash"},
    NamedKey{"CapsLock", "Caps_Lock"},
    NamedKey{"NumLock", "Num_Lock"},
    NamedKey{"ScrollLock", "Scroll_Lock"},
    NamedKey{"PrintScreen", "Print"},
    NamedKey{"Pause", "Pause"},
    NamedKey{"ContextMenu", "Menu"},
    NamedKey{"NumpadAdd", "KP_Add"},
    NamedKey{"NumpadSubtract", "KP_Subtract"},
    NamedKey{"NumpadMultiply", "KP_Multiply"},
    NamedKey{"NumpadDivide", "KP_Divide"},
    NamedKey{"NumpadDecimal", "KP_Decimal"},
    NamedKey{"NumpadEnter", "KP_Enter"},
    NamedKey{"NumpadEqual", "KP_Equal"},
    NamedKey{"AudioVolumeUp", "XF86AudioRaiseVolume"},
    NamedKey{"AudioVolumeDown", "XF86AudioLowerVolume"},
    NamedKey{"AudioVolumeMute", "XF86AudioMute"},
    NamedKey{"MediaPlayPause", "XF86AudioPlay"},
    NamedKey{"MediaStop", "XF86AudioStop"},
    NamedKey{"MediaTrackNext", "XF86AudioNext"},
    NamedKey{"MediaTrackPrevious", "XF86AudioPrev"},
};

struct ModifierName {
  std::string_view name;
  unsigned bit;
};

// Names must be in lower case here, as modifier_of lowers only the token it looks up. Several
// names may share a bit, which makes "Cmd+A" and "Super+A" the same shortcut.
constexpr std::array kModifiers{
    ModifierName{"cmd", modifier::kSuper},         ModifierName{"command", modifier::kSuper},
    ModifierName{"super", modifier::kSuper},       ModifierName{"meta", modifier::kSuper},
    ModifierName{"alt", modifier::kAlt},           ModifierName{"option", modifier::kAlt},
    ModifierName{"ctrl", modifier::kControl},      ModifierName{"control", modifier::kControl},
    ModifierName{"cmdorctrl", modifier::kControl}, ModifierName{"shift", modifier::kShift},
};

// Only ASCII letters change, whatever the locale; other bytes pass through.
std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The result is a view into `text`. Blank text gives an empty view, which parse_shortcut then
// refuses as an empty token.
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::optional<unsigned> modifier_of(std::string_view token) {
  const auto name = lower(token);
  for (const auto& entry : kModifiers) {
    if (entry.name == name) return entry.bit;
  }
  return std::nullopt;
}

// Accepts 1 to 99 with no leading zero, so "5" passes while "05", "0" and "100" do not. The length
// limit also rules out overflow. `value` may hold a partial number when this returns false.
bool parse_number(std::string_view digits, int& value) {
  if (digits.empty() || digits.size() > 2 || digits.front() == '0') return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// The code value and X name of a key token, or nothing for a name no keyboard has.
std::optional<std::pair<std::string, std::string>> key_of(std::string_view token) {
  // All forms are tested in lower case, so "a", "A" and "KeyA" each give the code "KeyA" and the X
  // name "a". A capital letter does not imply Shift; that has to be named as a modifier.
  const auto name = lower(token);
  auto letter = [](char c) {
    return std::pair{fmt::format("Key{}", static_cast<char>(c - 'a' + 'A')), std::string(1, c)};
  };
  auto digit = [](char c) { return std::pair{fmt::format("Digit{}", c), std::string(1, c)}; };
  // A lone "f" is taken as the letter here, before the function key test sees it.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return letter(name[0]);
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return digit(name[0]);
  if (name.size() == 4 && name.starts_with("key") && name[3] >= 'a' && name[3] <= 'z') {
    return letter(name[3]);
  }
  if (name.size() == 6 && name.starts_with("digit") && name[5] >= '0' && name[5] <= '9') {
    return digit(name[5]);
  }
  // The length test keeps this to single digits: "Numpad7" gives "KP_7", while "NumpadAdd" falls
  // through to the table.
  if (name.size() == 7 && name.starts_with("numpad") && name[6] >= '0' && name[6] <= '9') {
    return std::pair{fmt::format("Numpad{}", name[6]), fmt::format("KP_{}", name[6])};
  }
  // "f12" leaves "12" to parse, which gives F12. "f25" is a number out of range, so it goes on to
  // the table, matches nothing there and ends as an unknown key.
  if (int number = 0; name.starts_with('f') &&
                      parse_number(std::string_view(name).substr(1), number) && number >= 1 &&
                      number <= 24) {
    return std::pair{fmt::format("F{}", number), fmt::format("F{}", number)};
  }
  for (const auto& key : kNamedKeys) {
    if (lower(key.code) == name) return std::pair{std::string(key.code), std::string(key.x_name)};
  }
  return std::nullopt;
}

// FNV-1a: stable across runs and builds, so an id may be kept by a page.
std::uint32_t hash_of(std::string_view text) {
  // The product is meant to wrap at 32 bits, which unsigned arithmetic guarantees. Reading bytes
  // as unsigned keeps those above 127 from being sign-extended.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

// The order of modifiers is fixed here, whatever order the text had: "Shift+Ctrl+A" and
// "Ctrl+Shift+A" both become "<Control><Shift>a". The id is a hash of this text, so changing the
// order or the spelling would change the ids pages may have kept.
std::string Shortcut::accelerator() const {
  std::string text;
  if (modifiers & modifier::kSuper) text += "<Super>";
  if (modifiers & modifier::kAlt) text += "<Alt>";
  if (modifiers & modifier::kControl) text += "<Control>";
  if (modifiers & modifier::kShift) text += "<Shift>";
  return text + key_name;
}

Result<Shortcut> parse_shortcut(std::string_view text) {
  std::vector<std::string_view> tokens;
  for (std::size_t start = 0;;) {
    // "Ctrl+A" finds "+" at 4 and yields "Ctrl", then starts at 5 and takes the rest, "A". Text
    // that is empty or ends in "+" yields an empty token, refused below; "+" itself can therefore
    // not be named as a key.
    const auto plus = text.find('+', start);
    tokens.push_back(text.substr(start, plus == std::string_view::npos ? plus : plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // A lone token is taken as it stands; between "+" blanks around a name do not count.
  if (tokens.size() > 1) {
    for (auto& token : tokens) token = trim(token);
  }

  Shortcut shortcut;
  // Keeps the key as the user wrote it, for the error message, and marks that modifiers may no
  // longer follow.
  std::optional<std::string_view> key_token;
  for (const auto token : tokens) {
    if (token.empty()) return fail("empty token");
    if (auto bit = modifier_of(token)) {
      // Modifiers come first, so "A+Ctrl" is refused. Naming one twice is harmless, since its bit
      // is merely set again.
      if (key_token) return fail(fmt::format("a modifier after the key `{}`", *key_token));
      shortcut.modifiers |= *bit;
      continue;
    }
    if (key_token) return fail("more than one key");
    auto key = key_of(token);
    if (!key) return fail(fmt::format("unknown key `{}`", token));
    key_token = token;
    shortcut.key = std::move(key->first);
    shortcut.key_name = std::move(key->second);
  }
  // Reached with modifiers alone, such as "Ctrl+Shift".
  if (!key_token) return fail("no key");
  // Comes last because the accelerator is built from the complete modifiers and the key name.
  shortcut.id = hash_of(shortcut.accelerator());
  return shortcut;
}

}  // namespace fw
