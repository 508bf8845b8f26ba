#pragma once
// Downloads a picture and answers it as a data address.
#include <nlohmann/json.hpp>

#include "command_args.h"
#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

fw::Result<nlohmann::json> fetch_image_as_base64(fw::App& app, const CommandArgs& args);

}  // namespace vantorel
