// read_picture_info: the size, orientation and format of a picture from its header, for the
// pages' previews, prefills and size choices, and the refusal of pictures too large to decode.
#include "pictures/picture_info.h"

#include "commands/registry.h"
#include "commands/window_files.h"
#include "fw/folders.h"
#include "fw/process.h"
#include "pictures/picture_answer.h"

namespace vantorel {
namespace {

// Camera raw files are read by the helper program beside the program, which loads LibRaw; its
// answer has the same shape. A hostile file gets no more of the machine than a header needs.
nlohmann::json read_by_helper(const fw::Folders& folders, const std::filesystem::path& file) {
  fw::process::Spec helper(folders.resource / "bin" / "picture-info", {file.string()});
  helper.limits.memory = std::uint64_t{512} << 20;
  helper.limits.time = std::chrono::seconds(30);
  auto finished = fw::process::run_here(helper);
  if (!finished || !finished->status.success()) return pictures::reader_failed_answer();
  const auto parsed = nlohmann::json::parse(finished->out, nullptr, false);
  return pictures::checked_answer(parsed).value_or(pictures::reader_failed_answer());
}

// What the file holds is the answer, failures included; only a refused path rejects the call.
const Registered kReadPictureInfo("read_picture_info", fw::Thread::Worker,
                                  [](fw::Services& services,
                                     const fw::Call& call) -> fw::Result<nlohmann::json> {
                                    const auto path =
                                        FW_TRY(fw::Args(call).get<std::string>("path"));
                                    const auto file =
                                        FW_TRY(readable_by_window(services, call, path));
                                    if (auto here = pictures::read_picture_info_here(file))
                                      return pictures::to_answer(*here);
                                    return read_by_helper(services.folders, file);
                                  });

}  // namespace
}  // namespace vantorel
