// pluginkit: enables or disables the program's file-manager extension for the current user.
//   pluginkit -e use -i com.vantorel.sync.FinderSyncExtension      installs the menu entries
//   pluginkit -e ignore -i com.vantorel.sync.FinderSyncExtension   removes them
// The entries run the host program that lies beside this one.
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "common/self_path.h"
#include "pluginkit/action_files.h"

namespace {

constexpr std::string_view kExtensionId = "com.vantorel.sync.FinderSyncExtension";
constexpr const char* kHostName = "VantorelSync";

int usage() {
  std::fputs("usage: pluginkit -e use|ignore -i IDENTIFIER\n", stderr);
  return 2;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "pluginkit: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> election;
  std::optional<std::string> identifier;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return usage();
    if (option == "-e" && !election) {
      election = argv[++i];
    } else if (option == "-i" && !identifier) {
      identifier = argv[++i];
    } else {
      return usage();
    }
  }
  if (!election || !identifier || (*election != "use" && *election != "ignore")) return usage();
  if (*identifier != kExtensionId) return failure("no plug-in with identifier " + *identifier);

  const std::filesystem::path data_home = g_get_user_data_dir();
  if (*election == "ignore") {
    if (auto removed = standin::sync_action_files(data_home, {}); !removed) {
      return failure(removed.error());
    }
    return 0;
  }

  auto folder = standin::own_folder();
  if (!folder) return failure(folder.error());
  const auto host = *folder / kHostName;
  if (::access(host.c_str(), X_OK) != 0)
    return failure("the host program is missing: " + host.string());
  auto files = standin::action_files(data_home, host);
  if (!files) return failure(files.error());
  if (auto written = standin::sync_action_files(data_home, *files); !written) {
    return failure(written.error());
  }
  return 0;
}
