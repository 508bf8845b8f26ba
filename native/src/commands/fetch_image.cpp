#include "commands/fetch_image.h"

#include "commands/registry.h"
#include "fw/base64.h"

namespace vantorel {

std::string png_data_url(std::string_view bytes) {
  return "data:image/png;base64," + fw::base64_encode(bytes);
}

fw::Result<std::string> fetch_image_data_url(const std::string& url, const net::Limits& limits) {
  // The address comes from whatever page the download tool read, so the transfer speaks only
  // http and https (redirects included): a file:// address must not hand a local file to a page.
  net::Request request;
  request.url = url;
  const auto outcome = net::transfer(request, limits);
  switch (outcome.stage) {
    case net::Stage::kNoAnswer:
      return fw::fail(kImageFetchFailed);
    case net::Stage::kBodyFailed:
      return fw::fail(kImageReadFailed);
    case net::Stage::kDone:
      break;
  }
  return png_data_url(outcome.body);
}

namespace {

const Registered kFetchImage("fetch_image_as_base64", fw::Thread::Worker,
                             [](fw::Services&, const fw::Call& call) -> fw::Result<nlohmann::json> {
                               return FW_TRY(fetch_image_data_url(
                                   FW_TRY(fw::Args(call).get<std::string>("url"))));
                             });

}  // namespace

}  // namespace vantorel
