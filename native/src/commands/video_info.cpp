#include "commands/video_info.h"

namespace vantorel {

void get_video_info(fw::App&, fw::Call&& call) {
  fw::Call owned = std::move(call);
  owned.reject("not built yet");
}

}  // namespace vantorel
