/*
 * Collects the non-empty string values under "constants" in the installation settings into one map
 * and answers lookups from it, for C++ callers and for the page command alike. The map is filled
 * once per process, from the settings of the first call, and only read afterwards, so lookups take
 * no lock.
 */
#include "commands/constants.h"

#include <map>
#include <mutex>

#include "commands/registry.h"

namespace vantorel {

std::optional<std::string> lookup_constant(const fw::InstallationSettings& settings,
                                           std::string_view key) {
  static std::once_flag built;
  static std::map<std::string, std::string, std::less<>> constants;
  std::call_once(built, [&settings] {
    const auto& all = settings.json();
    auto section = all.find("constants");
    // Counts as built all the same: without a usable section the map stays empty and every lookup
    // finds nothing.
    if (section == all.end() || !section->is_object()) return;
    for (const auto& [name, value] : section->items()) {
      // An empty value is a setting the installation does not provide.
      if (value.is_string() && !value.get<std::string>().empty()) {
        constants.emplace(name, value.get<std::string>());
      }
    }
  });
  auto it = constants.find(key);
  if (it == constants.end()) return std::nullopt;
  return it->second;
}

namespace {

// A key the map lacks answers null: never an error.
const Registered kConstantValue("get_constant_value", fw::Thread::Main,
                                [](fw::Services& services,
                                   const fw::Call& call) -> fw::Result<nlohmann::json> {
                                  const auto key = FW_TRY(fw::Args(call).get<std::string>("key"));
                                  const auto value = lookup_constant(services.settings, key);
                                  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
                                });

}  // namespace

}  // namespace vantorel
