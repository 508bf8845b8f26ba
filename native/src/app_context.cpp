/*
 * Builds the context from the JSON configuration compiled into the program. Later steps depend on
 * earlier ones: the identifier leads to the folders, the folders to the installation settings, and
 * those to the page settings, the content policy and the ACL tables. A step that returns a failure
 * ends the build with its error, while a required key absent from the JSON throws out of at().
 */
#include "app_context.h"

#include <fmt/format.h>

#include <memory>

#include "embedded_config.h"
#include "fw/acl.h"
#include "fw/csp_template.h"
#include "fw/folders.h"
#include "fw/installation_settings.h"
#include "page_settings.h"
#include "vantorel_acl.h"

// Has to stay outside the namespace below, where the same line would declare a different function.
const fw::AssetTableData& vantorel_asset_table();

namespace vantorel {

fw::Result<fw::Context> create_app_context() {
  const auto config = nlohmann::json::parse(kAppConfig);
  fw::Context context;
  context.identity = {config.at("identifier").get<std::string>(),
                      config.at("productName").get<std::string>(),
                      config.at("version").get<std::string>()};
  const auto& package = config.at("package");
  auto version = fw::parse_semver(context.identity.version);
  if (!version) return fw::fail(version.error());
  context.package = {package.at("name").get<std::string>(), std::move(*version),
                     package.at("authors").get<std::string>(),
                     package.at("description").get<std::string>()};
  for (const auto& entry : config.at("windows")) {
    auto window = fw::parse_window_options(entry);
    if (!window) return fw::fail(window.error());
    context.windows.push_back(std::move(*window));
  }
  // Icons may be left out, unlike the windows above, whose key is required.
  for (const auto& icon : config.value("windowIcons", nlohmann::json::array())) {
    context.window_icons.emplace_back(icon.get<std::string>());
  }

  auto folders = fw::resolve_folders(context.identity.identifier);
  if (!folders) return fw::fail(folders.error());
  const auto file_name = config.at("installationSettings").get<std::string>();
  auto settings = fw::InstallationSettings::load(folders->resource / file_name,
                                                 folders->app_config / file_name);
  if (!settings) return fw::fail(settings.error());
  // `settings` is moved from here on, so the steps below read through context.settings.
  context.settings = std::make_shared<const fw::InstallationSettings>(std::move(*settings));
  context.page_settings = page_settings(*context.settings, context.schemes.page + "://localhost");

  const auto& security = config.at("security");
  auto csp = fw::resolve_csp(security.at("csp"), *context.settings);
  if (!csp) return fw::fail(csp.error());
  context.csp = std::move(*csp);
  context.asset_scope = security.at("assetScope").get<std::vector<std::string>>();
  context.page_folders = config.value("pageFolders", std::vector<std::string>{});
  context.plugin_settings = config.at("plugins");

  // Resolved when the program was built; only the addresses that belong to the installation
  // are filled in here.
  auto acl = fw::parse_acl_tables(vantorel_acl_table(), *context.settings);
  if (!acl) return fw::fail(acl.error());
  context.acl = std::make_shared<const fw::AclTables>(std::move(*acl));

  // The table stays in the program's read-only data; only this wrapper is built.
  static const fw::AssetTable assets(vantorel_asset_table());
  // The context keeps only this address, so the wrapper is static: a local one would be gone once
  // the context is returned.
  context.assets = &assets;
  return context;
}

}  // namespace vantorel
