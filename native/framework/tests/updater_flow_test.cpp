/*
 * Drives the updater end to end against a loopback HTTP server: a test publishes a manifest, asks
 * for an offer with check, fetches the package with download and, in one test, hands both results
 * to install. The signatures come from minisign keys made for each test, so verification runs on
 * real signatures and not on stubs. The fixture shares one scratch folder, one server and one key
 * pair among its helpers, and the updaters built in a test work on the same staging folder. The
 * first two tests need none of this and cover how settings are read and which addresses are
 * accepted.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "fw/installation_settings.h"
#include "fw/plugins/update_staging.h"
#include "fw/plugins/updater_plugin.h"
#include "fw/testing/loopback_http_server.h"
#include "minisign_test_keys.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::make_minisign_keys;
using testing::read_text;
using testing::ScratchFolder;
using testing::to_base64;
using testing::write_text;

// A loopback release server: answers from a table of paths, anything else is not found.
class ReleaseServer {
 public:
  struct Response {
    int status = 200;
    std::string body;
  };

  std::string origin() const { return server_.origin(); }
  // Replaces an earlier answer for the same path, which lets a test publish a second manifest
  // between two checks. The lock pairs with the one in answer, which the server reaches through
  // its handler.
  void route(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
  }
  // The list covers the whole test so far, so tests compare its size before and after a step to
  // tell whether that step went to the server.
  std::vector<testing::RecordedRequest> requests() const { return server_.requests(); }

 private:
  // The lookup takes the request target exactly as it came. The reply is built while the lock is
  // held, because `found` points into the table that route may change.
  testing::Reply answer(const testing::RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    const auto found = routes_.find(request.target);
    if (found == routes_.end()) return testing::http_answer(404, "not here");
    return testing::http_answer(found->second.status, found->second.body);
  }

  std::mutex mutex_;
  std::map<std::string, Response> routes_;
  // Last, so it stops answering before the table goes.
  testing::LoopbackHttpServer server_{
      [this](const testing::RecordedRequest& request, std::stop_token) { return answer(request); }};
};

TEST(UpdaterSettings, EndpointsAndKeyComeFromTheInstallation) {
  const InstallationSettings installation(
      json{{"endpoints",
            {{"content_server", "https://cdn.example.com"}, {"plain", "http://cdn.example.com"}}},
           {"updater", {{"pubkey", "S0VZ"}}},
           {"keys", {{"other", "T1RIRVI="}}}});
  // `want` is either the expected settings, in the order endpoints, key, missing setting names, or
  // the exact error text. In the first case the token is looked up in the installation's
  // `endpoints` and replaced by the server address, and the rest of the path is kept behind it. A
  // missing setting is no error: the value is dropped and its name is reported in the third field.
  const struct {
    std::string_view name;
    json settings;
    Result<UpdaterSettings> want;
  } cases[] = {
      {"token resolved",
       {{"endpoints", {"{setting:endpoints.content_server}/releases/latest.json"}}},
       UpdaterSettings{{"https://cdn.example.com/releases/latest.json"}, "S0VZ", {}}},
      {"missing setting leaves the endpoint out",
       {{"endpoints", {"{setting:endpoints.nowhere}/latest.json"}}},
       UpdaterSettings{{}, "S0VZ", {"endpoints.nowhere"}}},
      {"no settings at all", json(), UpdaterSettings{{}, "S0VZ", {}}},
      {"key from a token",
       {{"pubkey", "{setting:keys.other}"}},
       UpdaterSettings{{}, "T1RIRVI=", {}}},
      {"key from a missing setting",
       {{"pubkey", "{setting:keys.none}"}},
       UpdaterSettings{{}, {}, {"keys.none"}}},
      {"http endpoint refused",
       {{"endpoints", {"{setting:endpoints.plain}/latest.json"}}},
       fail("invalid updater settings: the endpoint `http://cdn.example.com/latest.json` does not "
            "use https")},
      {"relative endpoint refused",
       {{"endpoints", {"/latest.json"}}},
       fail("invalid updater settings: the endpoint `/latest.json` does not use https")},
      {"unterminated token",
       {{"endpoints", {"{setting:endpoints.content_server/latest.json"}}},
       fail("invalid updater settings: an updater endpoint holds an unterminated `{setting:` "
            "token")},
      {"endpoints not an array",
       {{"endpoints", "https://x"}},
       fail("invalid updater settings: `endpoints` is not an array")},
      {"key not a text", {{"pubkey", 5}}, fail("invalid updater settings: `pubkey` is not a text")},
  };
  for (const auto& c : cases) {
    auto got = read_updater_settings(c.settings, installation);
    // Stops the test on a mismatch, because the lines below read either the value or the error of
    // both results and need them to agree.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name << ": " << (got ? "" : got.error());
    if (!got) {
      EXPECT_EQ(got.error(), c.want.error()) << c.name;
      continue;
    }
    EXPECT_EQ(got->endpoints, c.want->endpoints) << c.name;
    EXPECT_EQ(got->pubkey, c.want->pubkey) << c.name;
    EXPECT_EQ(got->missing_settings, c.want->missing_settings) << c.name;
  }
}

// Covers the rule for addresses by scheme, embedded credentials and host. An address without a
// scheme is refused as well.
TEST(UpdaterSettings, OnlyHttpsLeavesTheMachine) {
  EXPECT_TRUE(update_address_allowed("https://cdn.example.com/latest.json"));
  EXPECT_FALSE(update_address_allowed("http://cdn.example.com/latest.json"));
  EXPECT_FALSE(update_address_allowed("ftp://cdn.example.com/latest.json"));
  EXPECT_FALSE(update_address_allowed("file:///etc/passwd"));
  // The scheme alone is not enough: a user name and password in the address make it refused even
  // with https.
  EXPECT_FALSE(update_address_allowed("https://user:pw@cdn.example.com/x"));
  EXPECT_FALSE(update_address_allowed("latest.json"));
#ifdef FW_AUTOMATION
  // Plain http to the loopback host passes only where FW_AUTOMATION is defined, which is what lets
  // the fixture below use its local server.
  EXPECT_TRUE(update_address_allowed("http://127.0.0.1:8080/latest.json"));
  EXPECT_TRUE(update_address_allowed("http://[::1]:8080/latest.json"));
#else
  EXPECT_FALSE(update_address_allowed("http://127.0.0.1:8080/latest.json"));
#endif
  // This host begins like a loopback number but is a name under another domain. A comparison by
  // prefix would accept it in an automation build, so the check stands outside the conditional
  // block.
  EXPECT_FALSE(update_address_allowed("http://127.0.0.2.example.com/latest.json"));
}

// Sets up a signed release of version 0.0.320 for a program that runs as 0.0.319. Tests vary the
// manifest, the signature or the key and leave the package bytes alone.
class UpdaterFlow : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef FW_AUTOMATION
    // Without the define the updater refuses plain http to the loopback server, so no check could
    // succeed. Skipping in SetUp also keeps the test body from running.
    GTEST_SKIP() << "loopback update servers are reachable in test builds only";
#endif
    FW_REQUIRE_MINISIGN();
    keys_ = make_minisign_keys(folder_.path(), "release");
    package_ = folder_.path() / "Program-0.0.320.tar.gz";
    // The size matters to later tests: the download test expects 200,000 announced and received
    // bytes, and the limit test places its limits around that number.
    write_text(package_, std::string(200'000, 'p'));
    server_.route("/pkg/Program-0.0.320.tar.gz", {200, read_text(package_)});
  }

  // The target must match the platform key that publish writes, or the manifest holds nothing for
  // this updater. The staging folder is the same for each updater of a test, so what one of them
  // stages is seen by the next.
  Updater updater(std::vector<std::string> endpoints, std::optional<std::string> pubkey) {
    Updater::Options options;
    options.settings = {std::move(endpoints), std::move(pubkey), {}};
    options.current = parse_release_version("0.0.319").value();
    options.target = "linux-x86_64";
    options.staging = folder_.path() / "updates";
    return Updater(std::move(options));
  }

  // The release key's signature of the package, naming `version` as the release process does.
  std::string signed_as(const std::string& version) {
    // The version travels in the trusted comment, which minisign covers with its global signature,
    // so it can't be changed without the secret key. The signed file is the fixture's package
    // whatever version is named.
    return keys_.sign(package_, false,
                      "timestamp:1 file:Program-0.0.320.tar.gz version:" + version);
  }

  // Replaces the manifest at one fixed path. The version and the signature are separate arguments,
  // so a test can offer one version and sign another. A minisign signature has several lines, so
  // it is base64-encoded to fit the manifest as one piece of text.
  void publish(const std::string& version, const std::string& signature) {
    server_.route("/latest.json",
                  {200, json{{"version", version},
                             {"notes", "notes"},
                             {"platforms",
                              {{"linux-x86_64",
                                {{"url", server_.origin() + "/pkg/Program-0.0.320.tar.gz"},
                                 {"signature", to_base64(signature)}}}}}}
                            .dump()});
  }

  // What is staged: everything in the staging folder but the download folder.
  std::vector<std::string> staged() {
    std::vector<std::string> names;
    // Takes the error when the staging folder does not exist yet. The iterator then equals the end
    // and the list is empty, where the overload without an error code would throw.
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(folder_.path() / "updates", ignored), end;
         !ignored && it != end; it.increment(ignored)) {
      if (it->path().filename() == ".partial") {
        // Must come before the increment, which would otherwise descend into the download folder
        // and list its contents.
        it.disable_recursion_pending();
        continue;
      }
      names.push_back(fs::relative(it->path(), folder_.path() / "updates").string());
    }
    // Directory iteration has no defined order, so the names are sorted before tests compare them
    // with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared first and so destroyed last: the folder outlives the server and the keys made inside
  // it.
  ScratchFolder folder_;
  ReleaseServer server_;
  testing::MinisignKeys keys_;
  fs::path package_;
};

TEST_F(UpdaterFlow, ChecksAskForJsonAndOfferOnlyAGreaterVersion) {
  EXPECT_EQ(updater({}, keys_.public_base64()).check().error(),
            "Updater does not have any endpoints set.");

  const auto manifest = server_.origin() + "/latest.json";
  // The manifest names the running version while the signature names a newer one. No offer comes
  // of it, so check goes by the manifest's version at this stage.
  publish("0.0.319", signed_as("0.0.320"));
  auto none = updater({manifest}, keys_.public_base64()).check();
  ASSERT_TRUE(none) << none.error();
  // Two layers are at work: the outer result says that the check succeeded, the inner optional
  // that there is nothing newer. Being up to date is not an error.
  EXPECT_FALSE(*none);
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].header("accept"), "application/json");

  // The leading `v` is accepted in the manifest and gone from the offer, which names 0.0.320.
  publish("v0.0.320", signed_as("0.0.320"));
  auto offer = updater({manifest}, keys_.public_base64()).check();
  ASSERT_TRUE(offer && *offer) << (offer ? "no offer" : offer.error());
  EXPECT_EQ((*offer)->version, "0.0.320");
  EXPECT_EQ((*offer)->notes, "notes");
}

TEST_F(UpdaterFlow, UnreadableManifestsFailTheCheckAfterEveryEndpoint) {
  // The two endpoints fail in different ways, one with a good status and an unreadable body, the
  // other with readable JSON and status 500. Both end in the same message.
  server_.route("/broken.json", {200, "{not json"});
  server_.route("/gone.json", {500, "{}"});
  auto failed = updater({server_.origin() + "/broken.json", server_.origin() + "/gone.json"},
                        keys_.public_base64())
                    .check();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not fetch a valid release JSON from the remote");
  // Two requests show that the first failure did not end the search.
  EXPECT_EQ(server_.requests().size(), 2u);

  // A later endpoint answers when an earlier one does not.
  publish("0.0.320", signed_as("0.0.320"));
  auto offer = updater({server_.origin() + "/gone.json", server_.origin() + "/latest.json"},
                       keys_.public_base64())
                   .check();
  ASSERT_TRUE(offer && *offer);
}

TEST_F(UpdaterFlow, AVerifiedPackageIsStagedAndRecorded) {
  publish("0.0.320", signed_as("0.0.320"));
  const auto updates = updater({server_.origin() + "/latest.json"}, keys_.public_base64());
  const auto offer = updates.check().value().value();

  // Stays empty unless the Started event reports a length, so the comparison below also fails when
  // no length was announced.
  std::optional<std::uint64_t> announced;
  std::uint64_t received = 0;
  int finished = 0;
  // The callback adds up chunk lengths, since the number of Progress events depends on how the
  // data arrives. Only the sum and the single Finished event are fixed.
  auto file = updates.download(offer, [&](const DownloadEvent& event) {
    switch (event.kind) {
      case DownloadEvent::Kind::Started:
        announced = event.content_length;
        break;
      case DownloadEvent::Kind::Progress:
        received += event.chunk_length;
        break;
      case DownloadEvent::Kind::Finished:
        ++finished;
        break;
    }
  });
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(announced, 200'000u);
  EXPECT_EQ(received, 200'000u);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(server_.requests().back().header("accept"), "application/octet-stream");
  EXPECT_EQ(staged(), std::vector<std::string>{}) << "downloaded is not installed";

  EXPECT_EQ(file->version, "0.0.320");
  // Needs both earlier results: the offer from check and the verified file from download. Only
  // this step makes anything appear in the staged list.
  ASSERT_TRUE(updates.install(offer, *file));
  // The recursive listing names the version folder as well as the package in it. The dot sorts
  // before the digits, which puts the lock file first.
  EXPECT_EQ(staged(), (std::vector<std::string>{".lock", "0.0.320",
                                                "0.0.320/Program-0.0.320.tar.gz", "pending.json"}));
  EXPECT_EQ(read_text(folder_.path() / "updates/0.0.320/Program-0.0.320.tar.gz"),
            read_text(package_));
  const auto record = json::parse(read_text(folder_.path() / "updates/pending.json"));
  // The record keeps the signature exactly as it was offered, still in base64.
  EXPECT_EQ(record, (json{{"version", "0.0.320"},
                          {"file", "Program-0.0.320.tar.gz"},
                          {"signature", offer.signature}}));

  // The staged version is still offered until it runs; its package is then verified again
  // instead of fetched again, and installing it changes nothing.
  const auto again = updates.check().value().value();
  // Counted after the second check, so that only the download below could raise the number.
  const auto requests = server_.requests().size();
  received = 0;
  auto reused =
      updates.download(again, [&](const DownloadEvent& event) { received += event.chunk_length; });
  ASSERT_TRUE(reused) << reused.error();
  EXPECT_EQ(server_.requests().size(), requests);
  // Progress adds up to the full package size here too, although no request was made.
  EXPECT_EQ(received, 200'000u);
  ASSERT_TRUE(updates.install(again, *reused));
  EXPECT_EQ(read_text(folder_.path() / "updates/0.0.320/Program-0.0.320.tar.gz"),
            read_text(package_));
  EXPECT_TRUE(fs::exists(folder_.path() / "updates/pending.json"));
}

TEST_F(UpdaterFlow, AVersionWhoseProgramDidNotStartIsNotOfferedAgain) {
  publish("0.0.320", signed_as("0.0.320"));
  const auto updates = updater({server_.origin() + "/latest.json"}, keys_.public_base64());
  // No download has run in this test, so the staging folder is created by hand before the failure
  // is recorded in it.
  fs::create_directories(folder_.path() / "updates");
  ASSERT_TRUE(UpdateStaging(folder_.path() / "updates").record_failed("0.0.320"));
  EXPECT_FALSE(updates.check().value());
  // The failure blocks only the recorded version: 0.0.321 is offered while the record for 0.0.320
  // is still there.
  publish("0.0.321", signed_as("0.0.321"));
  EXPECT_TRUE(updates.check().value());
}

TEST_F(UpdaterFlow, NothingIsInstalledFromAPackageThatDoesNotVerify) {
  // A second key pair under another name in the same folder. Its signature is well formed and
  // covers the right package, so only the key differs.
  const auto other = make_minisign_keys(folder_.path(), "other");
  const auto manifest = server_.origin() + "/latest.json";
  const struct {
    std::string_view name;
    std::string signature;
    std::optional<std::string> pubkey;
    std::string error;
  } cases[] = {
      {"signed with another key", other.sign(package_), keys_.public_base64(),
       "the update package failed verification: the signature was made with another key"},
      {"no key set", signed_as("0.0.320"), std::nullopt, "the updater has no public key set"},
      {"a key that is no key file", signed_as("0.0.320"), to_base64(std::string(114, 'k')),
       "the updater's public key is not valid: a public key is a comment line and a key line"},
      {"a signature that is no signature", "garbage", keys_.public_base64(),
       "the update's signature is not valid: a signature is a comment line, a signature line, a "
       "trusted comment line and a global signature line"},
  };
  for (const auto& c : cases) {
    // The check still succeeds in these cases. The signature and the key are judged in the
    // download, so the error is expected there.
    publish("0.0.320", c.signature);
    const auto updates = updater({manifest}, c.pubkey);
    const auto offer = updates.check().value().value();
    auto file = updates.download(offer, {});
    ASSERT_FALSE(file) << c.name;
    EXPECT_EQ(file.error(), c.error) << c.name;
    EXPECT_EQ(staged(), std::vector<std::string>{}) << c.name;
    // No rejected package may stay behind. `is_empty` throws for a folder that does not exist, so
    // this line also requires the download folder to be there.
    EXPECT_TRUE(fs::is_empty(folder_.path() / "updates/.partial")) << c.name;
  }
}

TEST_F(UpdaterFlow, TheSignedVersionDecidesNotTheManifest) {
  const auto manifest = server_.origin() + "/latest.json";
  // The running version is 0.0.319 and the manifest offers 0.0.320 throughout, so the outcome
  // depends on the trusted comment alone. In the first case it names 0.0.318, which is below
  // 0.0.319, and the download is refused although the offer looked newer. The second case ends the
  // version with a tab instead of a space and still reads 0.0.319.
  const struct {
    std::string_view name;
    std::string offered;
    std::string trusted_comment;
    std::string error;
  } cases[] = {
      {"an old package offered as new", "0.0.320", "timestamp:1 version:0.0.318",
       "the update package is version 0.0.318, which is not newer than the running version "
       "0.0.319"},
      {"the running version again", "0.0.320", "version:0.0.319\tfile:x",
       "the update package is version 0.0.319, which is not newer than the running version "
       "0.0.319"},
      {"another new version than offered", "0.0.320", "version:0.0.321",
       "the update package is version 0.0.321, not the offered version 0.0.320"},
      {"no version signed", "0.0.320", "timestamp:1 file:Program-0.0.320.tar.gz",
       "the update package failed verification: its signature names no version"},
      {"two versions signed", "0.0.320", "version:0.0.320 version:0.0.318",
       "the update package failed verification: its signature names more than one version"},
      {"no valid version signed", "0.0.320", "version:latest",
       "the update package failed verification: its signature names no valid version: "
       "invalid version `latest`"},
  };
  for (const auto& c : cases) {
    // The signature is made with the release key over the real package, so it would verify. Only
    // what the comment says about the version can cause the refusal.
    publish(c.offered, keys_.sign(package_, false, c.trusted_comment));
    const auto updates = updater({manifest}, keys_.public_base64());
    const auto offer = updates.check().value().value();
    auto file = updates.download(offer, {});
    ASSERT_FALSE(file) << c.name;
    EXPECT_EQ(file.error(), c.error) << c.name;
    EXPECT_TRUE(fs::is_empty(folder_.path() / "updates/.partial")) << c.name;
  }
}

TEST_F(UpdaterFlow, DownloadsStopAtTheSizeLimit) {
  publish("0.0.320", signed_as("0.0.320"));
  // Takes a copy of the options, so the limit can be changed and a new updater built for each
  // value.
  auto options = updater({server_.origin() + "/latest.json"}, keys_.public_base64()).options();
  // One limit is a single byte below the package size and the other far below it, so both a late
  // and an early stop are covered.
  for (const std::uint64_t limit : {199'999u, 1'000u}) {
    options.max_package_bytes = limit;
    const Updater updates(options);
    const auto offer = updates.check().value().value();
    std::uint64_t received = 0;
    auto file = updates.download(
        offer, [&](const DownloadEvent& event) { received += event.chunk_length; });
    ASSERT_FALSE(file) << limit;
    EXPECT_EQ(file.error(),
              "the update package is larger than the limit of " + std::to_string(limit) + " bytes");
    // The bytes reported to the callback must stay within the limit even though the download
    // fails.
    EXPECT_LE(received, limit);
    EXPECT_TRUE(fs::is_empty(folder_.path() / "updates/.partial"));
  }
  // The limit is inclusive: a package of exactly 200,000 bytes passes, while 199,999 was refused
  // above.
  options.max_package_bytes = 200'000;
  const Updater exact(options);
  EXPECT_TRUE(exact.download(exact.check().value().value(), {})) << "a package at the limit";
}

TEST_F(UpdaterFlow, FailedOrForbiddenDownloadsLeaveNothing) {
  publish("0.0.320", signed_as("0.0.320"));
  const auto updates = updater({server_.origin() + "/latest.json"}, keys_.public_base64());
  auto offer = updates.check().value().value();

  // The offer is an ordinary value, so its address can be changed after the check to reach cases
  // that the published manifest does not produce.
  offer.url = server_.origin() + "/pkg/missing.tar.gz";
  auto missing = updates.download(offer, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Download request failed with status: 404");

  // Counted after the 404 above. The number must not move for the next download, which shows that
  // the address is refused before a request is sent.
  const auto before = server_.requests().size();
  // The host is not a loopback one, so plain http is refused in an automation build as well.
  offer.url = "http://example.com/Program-0.0.320.tar.gz";
  auto plain = updates.download(offer, {});
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error(), "the update package's address does not use https");
  EXPECT_EQ(server_.requests().size(), before);
  EXPECT_EQ(staged(), std::vector<std::string>{});
}

}  // namespace
}  // namespace fw
