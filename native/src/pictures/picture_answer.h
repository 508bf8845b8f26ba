#pragma once
// The answer pages get for a picture, the same from the program and from the picture-info
// helper:
//   {"ok": true, "width": W, "height": H, "orientation": 1-8, "format": "jpeg"}
//   {"ok": false, "kind": "unreadable" | "unsupported" | "damaged" | "too-large",
//    "message": "<plain sentence>"}
#include <nlohmann/json.hpp>
#include <optional>

#include "pictures/picture_info.h"

namespace vantorel::pictures {

nlohmann::json to_answer(const InfoResult& read);
// Nothing when `answer` is not of the shape above.
std::optional<nlohmann::json> checked_answer(const nlohmann::json& answer);
// The answer for a picture whose reader ended without one (it crashed or ran out of time).
nlohmann::json reader_failed_answer();

}  // namespace vantorel::pictures
