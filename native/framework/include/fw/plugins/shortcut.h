#pragma once
// Shortcut texts such as "Cmd+Alt+S" or "Control+Shift+KeyK": modifier names and one key joined
// by "+", case ignored. Keys are named by their keyboard `code` value ("KeyS", "Digit1", "F5",
// "ArrowUp", "Space", "Numpad0", ...) or, for letters and digits, by the bare character. On this
// desktop "Cmd" (also "Command", "Super", "Meta") is the Super key, "Alt"/"Option" is Alt,
// "Ctrl"/"Control" is Control, and "CmdOrCtrl" is Control.
#include <cstdint>
#include <string>
#include <string_view>

#include "fw/result.h"

namespace fw {

namespace modifier {
inline constexpr unsigned kSuper = 1u << 0;
inline constexpr unsigned kAlt = 1u << 1;
inline constexpr unsigned kControl = 1u << 2;
inline constexpr unsigned kShift = 1u << 3;
}  // namespace modifier

struct Shortcut {
  unsigned modifiers = 0;  // modifier:: bits
  std::string key;         // the key's code value, e.g. "KeyS"
  std::string key_name;    // the X key name, e.g. "s", "F5", "Up"
  // Derived from modifiers and key only, so every text naming the same combination has it.
  std::uint32_t id = 0;

  // The GTK accelerator text, modifiers in a fixed order: "<Super><Alt>s".
  std::string accelerator() const;
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// Parses a shortcut text. The error describes the fault: an empty token, a key no keyboard
// has, a modifier after the key, more than one key, or no key at all.
Result<Shortcut> parse_shortcut(std::string_view text);

}  // namespace fw
