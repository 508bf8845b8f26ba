#pragma once
// Deep links: addresses of the program's own schemes that the desktop opens the program with.
// The first launch's addresses and every later launch's (handed over by the single-instance
// layer) are one delivery each; the latest accepted delivery is the current one for the life of
// the process.
//
// Settings: {"desktop": {"schemes": ["name", ...]}}; no settings accept no scheme.
// Page command `get_current` answers the current links or null. Each new delivery is broadcast
// as kDeepLinkEvent with the list of links, and reaches the run handler as run_event::Opened.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/plugin.h"
#include "fw/result.h"

namespace fw {

inline constexpr const char* kDeepLinkEvent = "deep-link://new-url";

// The scheme of an absolute URI in lower case ("myapp" of "MyApp://x?y"); nothing for a text
// that does not begin with one.
std::optional<std::string> uri_scheme(std::string_view uri);

// The schemes the settings name, lower case. Settings of another form are an error that says
// what is wrong.
Result<std::vector<std::string>> deep_link_schemes(const nlohmann::json& settings);

class DeepLinks {
 public:
  explicit DeepLinks(std::vector<std::string> schemes) : schemes_(std::move(schemes)) {}

  // Takes the addresses of the accepted schemes, in order; when there are any they become the
  // current links. Addresses of other schemes are dropped with a warning that names no address.
  std::vector<std::string> deliver(const std::vector<std::string>& uris);
  const std::optional<std::vector<std::string>>& current() const { return current_; }

 private:
  std::vector<std::string> schemes_;
  std::optional<std::vector<std::string>> current_;
};

class DeepLinkPlugin : public Plugin {
 public:
  DeepLinkPlugin();
  std::string_view name() const override { return "deep-link"; }
  // Reads the settings and becomes the application's taker of opened addresses.
  Status setup(App& app) override;

  const std::optional<std::vector<std::string>>& current() const { return links_.current(); }

 private:
  DeepLinks links_{{}};
};

}  // namespace fw
