/*
 * Translates between the result of reading a picture and the JSON object that pages get. One
 * direction builds the object from a success or an error; the other takes JSON of unknown shape
 * and hands back an answer only when its fields pass the checks. Nothing here keeps state.
 */
#include "pictures/picture_answer.h"

#include <cstdint>

namespace vantorel::pictures {

nlohmann::json to_answer(const InfoResult& read) {
  if (!read) {
    return {{"ok", false},
            {"kind", failure_name(read.error().kind)},
            {"message", read.error().message}};
  }
  return {{"ok", true},
          {"width", read->width},
          {"height", read->height},
          {"orientation", read->orientation},
          {"format", format_name(read->format)}};
}

std::optional<nlohmann::json> checked_answer(const nlohmann::json& answer) {
  if (!answer.is_object() || !answer.contains("ok") || !answer["ok"].is_boolean()) return {};
  if (answer["ok"].get<bool>()) {
    // The tests run left to right: the key must exist before a const object is indexed by it, and
    // must be an integer before it is read as one. Both bounds are allowed.
    const auto whole = [&](const char* key, std::int64_t least, std::int64_t most) {
      return answer.contains(key) && answer[key].is_number_integer() &&
             answer[key].get<std::int64_t>() >= least && answer[key].get<std::int64_t>() <= most;
    };
    if (!whole("width", 1, UINT32_MAX) || !whole("height", 1, UINT32_MAX) ||
        !whole("orientation", 1, 8)) {
      return {};
    }
    if (!answer.contains("format") || !answer["format"].is_string()) return {};
    // Built anew from the checked keys, so extra keys in the input are dropped.
    return nlohmann::json{{"ok", true},
                          {"width", answer["width"]},
                          {"height", answer["height"]},
                          {"orientation", answer["orientation"]},
                          {"format", answer["format"]}};
  }
  if (!answer.contains("kind") || !answer["kind"].is_string() || !answer.contains("message") ||
      !answer["message"].is_string()) {
    return {};
  }
  return nlohmann::json{{"ok", false}, {"kind", answer["kind"]}, {"message", answer["message"]}};
}

nlohmann::json reader_failed_answer() {
  return {{"ok", false},
          {"kind", failure_name(Failure::Damaged)},
          {"message", "The picture is damaged: reading its header failed."}};
}

}  // namespace vantorel::pictures
