#pragma once
// The webview command group: pages open new windows by label and page address. The creating
// page hears the outcome twice: as the answer of its call and as an event delivered to it alone.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fw/plugin.h"
#include "fw/result.h"
#include "fw/window_options.h"

namespace fw {

// Events delivered only to the page that asked for the window; the payload of the error event
// is the reason as text, the created event carries none.
std::string webview_created_event(std::string_view label);
std::string webview_error_event(std::string_view label);

// Turns the options a page sends into window options. The page names options as the window
// table does (camelCase); title-bar styles that only a macOS frame has are accepted and have
// no effect here. The page address must be one of the application's own pages: a relative
// address, or an absolute one under `page_origin`.
Result<WindowOptions> page_window_options(const nlohmann::json& options,
                                          std::string_view page_origin);

class WebviewPlugin : public Plugin {
 public:
  WebviewPlugin();
  std::string_view name() const override { return "webview"; }
  Status setup(App& app) override;

 private:
  App* app_ = nullptr;
};

}  // namespace fw
