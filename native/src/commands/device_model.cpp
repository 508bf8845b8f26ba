/*
 * Reads the firmware's product-name record and answers a page's request with its trimmed text. The
 * worker-thread command passes a fixed path to the reader, which loads the raw bytes, logs them
 * and hands them to the parser. A record that cannot be opened and one that holds only white space
 * both reach the page as JSON null, not as an error.
 */
#include "commands/device_model.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "commands/registry.h"
#include "fw/log.h"
#include "fw/utf8.h"
#include "log_target.h"

namespace vantorel {
namespace {

constexpr const char* kProductName = "/sys/class/dmi/id/product_name";

// Unicode White_Space, not only the ASCII blanks: firmware records are free text.
bool is_white_space(gunichar c) {
  constexpr std::array<gunichar, 9> kSingles = {0x20,   0x85,   0xA0,   0x1680, 0x2028,
                                                0x2029, 0x202F, 0x205F, 0x3000};
  if (c >= 0x09 && c <= 0x0D) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  return std::ranges::find(kSingles, c) != kSingles.end();
}

}  // namespace

std::optional<std::string> parse_device_model(std::string_view raw) {
  // Decoding comes first because the GLib calls below assume valid UTF-8 and could misstep on
  // stray bytes.
  const std::string text = fw::decode_lossy_utf8(raw);
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  while (begin < end && is_white_space(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  while (end > begin) {
    // Steps back by whole characters, so a multi-byte blank such as U+3000 goes in one step. "  X
    // 5\n" ends as "X 5", its inner space kept.
    const char* last = g_utf8_find_prev_char(begin, end);
    if (!last || !is_white_space(g_utf8_get_char(last))) break;
    end = last;
  }
  if (begin == end) return std::nullopt;
  return std::string(begin, end);
}

std::optional<std::string> read_device_model(const std::filesystem::path& path) {
  fw::log::info(kLogTarget, "Getting mac device model");
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  fw::log::info(kLogTarget, "Got mac device model: " + fw::decode_lossy_utf8(raw));
  return parse_device_model(raw);
}

namespace {

const Registered kDeviceModel("get_mac_device_model", fw::Thread::Worker,
                              [](fw::Services&, const fw::Call&) -> fw::Result<nlohmann::json> {
                                auto model = read_device_model(kProductName);
                                return model ? nlohmann::json(*model) : nlohmann::json(nullptr);
                              });

}  // namespace

}  // namespace vantorel
