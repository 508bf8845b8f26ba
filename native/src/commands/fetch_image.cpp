#include "commands/fetch_image.h"

#include <glib.h>

#include <memory>

namespace vantorel {

std::string png_data_url(std::string_view bytes) {
  std::string url = "data:image/png;base64,";
  if (bytes.empty()) return url;
  std::unique_ptr<gchar, decltype(&g_free)> encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), g_free);
  url += encoded.get();
  return url;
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

fw::Result<nlohmann::json> fetch_image_as_base64(fw::App&, const CommandArgs& args) {
  auto url = args.text("url");
  if (!url) return fw::fail(url.error());
  auto data_url = fetch_image_data_url(*url);
  if (!data_url) return fw::fail(data_url.error());
  return nlohmann::json(std::move(*data_url));
}

}  // namespace vantorel
