/*
 * Asks the platform's player interface about one video id and turns the JSON answer into a sorted
 * list of formats plus the video's details. full_info drives the steps: player sends the request,
 * read_player_answer checks and reshapes what came back, add_manifest_formats appends the live
 * variants, and sort_formats orders the whole list last. A failure in the first two steps ends the
 * run with its text, while a manifest that cannot be fetched is passed over. The client keeps
 * nothing but its configuration, so calls do not depend on each other.
 */
#include "commands/video_platform_client.h"

#include <algorithm>
#include <charconv>

#include "commands/hls_manifest.h"

namespace vantorel {
namespace {

using nlohmann::json;

constexpr const char* kPlayerPath = "/youtubei/v1/player";

// Used when the installation describes no client of its own.
json default_client() {
  return {{"clientName", "WEB"}, {"clientVersion", "2.20240101.00.00"}, {"hl", "en"}};
}

// A finished transfer is described by its HTTP status, any other stage by the transfer's own error
// text.
std::string request_failed(const net::Outcome& outcome) {
  if (outcome.stage == net::Stage::kDone) {
    return "Request failed: HTTP " + std::to_string(outcome.status);
  }
  return "Request failed: " + outcome.error;
}

// The platform's answer is outside data: a member of an unexpected type counts as absent.
std::string text_of(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag_of(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

bool is_digits(const std::string& text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The codec list inside a mimeType: `video/mp4; codecs="avc1.4d401f, mp4a.40.2"`.
std::size_t codec_count(const std::string& mime_type) {
  // The 8 is the length of `codecs="`. In the example above the list is `avc1.4d401f, mp4a.40.2`:
  // one comma, so 2 codecs. Without a closing quote the rest of the text is the list.
  const auto start = mime_type.find("codecs=\"");
  if (start == std::string::npos) return 0;
  const auto end = mime_type.find('"', start + 8);
  const auto list = mime_type.substr(start + 8, end == std::string::npos ? end : end - start - 8);
  if (list.empty()) return 0;
  return 1 + static_cast<std::size_t>(std::ranges::count(list, ','));
}

json described_format(json format, bool live) {
  const std::string mime = text_of(format, "mimeType");
  const bool video = mime.starts_with("video/");
  // A video type naming two or more codecs is taken to carry sound as well; with one codec, or no
  // list, it counts as pictures alone.
  const bool audio = mime.starts_with("audio/") || (video && codec_count(mime) > 1);
  format["hasVideo"] = video;
  format["hasAudio"] = audio;
  format["isLive"] = live;
  format["isHLS"] = false;
  // Guarantees that the key exists and holds a number or null; number_or_zero later sorts null as
  // 0.
  if (!format.contains("height") || !format["height"].is_number()) format["height"] = nullptr;
  return format;
}

fw::Result<json> described_details(json details) {
  if (!details.is_object()) return fw::fail("The platform's answer has no video details");
  if (!details.contains("title") || !details["title"].is_string()) {
    return fw::fail("The platform's answer has no video title");
  }
  // operator[] adds a null member when the key is missing, and null then fails both tests below,
  // so a missing length ends in the same error as a malformed one.
  auto& length = details["lengthSeconds"];
  if (length.is_number_integer() && length.get<long long>() >= 0) {
    // The number 212 becomes the text "212". A negative number skips this branch and is refused as
    // not being a string.
    length = length.dump();
  } else if (!length.is_string() || !is_digits(length.get<std::string>())) {
    return fw::fail("The platform's answer has no video length");
  }
  if (auto it = details.find("shortDescription"); it != details.end()) {
    // Adding a key to the std::map behind a json object leaves `it` valid, so the value can be
    // moved out before the old key is erased.
    details["description"] = std::move(*it);
    details.erase("shortDescription");
  }
  if (auto it = details.find("thumbnail"); it != details.end()) {
    if (it->is_object() && it->contains("thumbnails")) {
      // Lifts the inner list one level up; the wrapping "thumbnail" object is dropped even when it
      // held no list.
      details["thumbnails"] = std::move((*it)["thumbnails"]);
    }
    details.erase("thumbnail");
  }
  return details;
}

// Pages choose a container and a height from the list and the downloading tool works out the
// stream's address itself, so a format whose address is ciphered (only the platform's player code
// can complete it) is offered like one with a plain address. A plain address must be http or
// https, since a page could hand it on to a tool that would read a "file:" address from the disk.
bool offered(const json& format) {
  if (!format.is_object()) return false;
  // A text "url" decides alone: when it is no web address, a cipher beside it does not bring the
  // format back.
  if (auto url = format.find("url"); url != format.end() && url->is_string()) {
    return net::is_web_address(url->get_ref<const std::string&>());
  }
  return !text_of(format, "signatureCipher").empty() || !text_of(format, "cipher").empty();
}

long number_or_zero(const json& format, const char* key) {
  auto it = format.find(key);
  if (it == format.end()) return 0;
  if (it->is_number_integer()) return it->get<long>();
  if (it->is_number_float()) {
    const double number = it->get<double>();
    // The bounds keep the cast within the range of a 64-bit long; NaN fails the comparison and
    // gives 0.
    return number > 0 && number < 1e15 ? static_cast<long>(number) : 0;
  }
  // The platform writes some sizes as texts of digits.
  long value = 0;
  if (it->is_string()) {
    const auto& text = it->get_ref<const std::string&>();
    // from_chars reads leading digits and leaves value at 0 when there are none or the number does
    // not fit.
    std::from_chars(text.data(), text.data() + text.size(), value);
  }
  return value;
}

}  // namespace

fw::Result<VideoPlatformConfig> video_platform_config(const fw::InstallationSettings& settings) {
  auto base = settings.text(kVideoPlatformSetting);
  if (!base) {
    return fw::fail("The video platform is not configured for this installation (no address set)");
  }
  while (base->ends_with('/')) base->pop_back();
  VideoPlatformConfig config;
  config.base = std::move(*base);
  config.client = default_client();
  const auto& all = settings.json();
  if (auto section = all.find("video_platform"); section != all.end() && section->is_object()) {
    if (auto client = section->find("client"); client != section->end() && client->is_object()) {
      // The configured object replaces the built-in one as a whole; its keys are not merged with
      // the defaults.
      config.client = *client;
    }
  }
  config.user_agent = settings.text("video_platform.user_agent");
  return config;
}

fw::Result<PlayerInfo> read_player_answer(const json& answer) {
  if (!answer.is_object()) return fw::fail("The platform's answer is not readable");
  const auto status = answer.find("playabilityStatus");
  if (status == answer.end() || !status->is_object() || !status->contains("status")) {
    return fw::fail("The platform's answer is not readable");
  }
  // A status that is not a text reads as empty here and so counts as not playable. The platform's
  // own reason is preferred as the error text.
  if (const auto playability = text_of(*status, "status"); playability != "OK") {
    const std::string reason = text_of(*status, "reason");
    if (!reason.empty()) return fw::fail(reason);
    return fw::fail("The video is not playable: " + playability);
  }
  PlayerInfo player;
  auto details = described_details(answer.value("videoDetails", json()));
  if (!details) return fw::fail(details.error());
  // Read before the details are moved away, and before the formats, since each of them is stamped
  // with this flag.
  player.live = flag_of(*details, "isLive");
  player.info.details = std::move(*details);

  const auto streaming = answer.find("streamingData");
  if (streaming == answer.end() || !streaming->is_object()) {
    return fw::fail("The platform gave no stream formats for this video");
  }
  // The order of the two lists matters: sort_formats is stable, so among equals "formats" entries
  // stay ahead of "adaptiveFormats" ones.
  for (const char* list : {"formats", "adaptiveFormats"}) {
    auto it = streaming->find(list);
    if (it == streaming->end() || !it->is_array()) continue;
    for (const auto& format : *it) {
      if (offered(format)) player.info.formats.push_back(described_format(format, player.live));
    }
  }
  if (auto it = streaming->find("hlsManifestUrl"); it != streaming->end() && it->is_string()) {
    player.hls_manifest_url = it->get<std::string>();
  }
  return player;
}

// Three keys in turn: a 360-line video precedes any sound-only format, 1080 precedes 720, and at
// equal height the larger bitrate wins. A missing or unreadable number counts as 0 and sinks to
// the end of its group.
void sort_formats(json& formats) {
  std::stable_sort(formats.begin(), formats.end(), [](const json& a, const json& b) {
    const bool video_a = flag_of(a, "hasVideo");
    const bool video_b = flag_of(b, "hasVideo");
    if (video_a != video_b) return video_a;
    const long height_a = number_or_zero(a, "height");
    const long height_b = number_or_zero(b, "height");
    if (height_a != height_b) return height_a > height_b;
    return number_or_zero(a, "bitrate") > number_or_zero(b, "bitrate");
  });
}

fw::Result<json> VideoPlatformClient::player(const std::string& video_id) const {
  const json body = {{"context", {{"client", config_.client}}},
                     {"videoId", video_id},
                     {"contentCheckOk", true},
                     {"racyCheckOk", true}};
  net::Request request;
  request.url = config_.base + kPlayerPath;
  request.post_body = body.dump();
  request.headers = {"Content-Type: application/json"};
  if (config_.user_agent) request.headers.push_back("User-Agent: " + *config_.user_agent);
  auto outcome = net::transfer(request, config_.limits);
  // One second try, for server errors alone; a transfer that did not finish is reported straight
  // away.
  if (outcome.stage == net::Stage::kDone && net::server_error(outcome.status)) {
    outcome = net::transfer(request, config_.limits);
  }
  if (outcome.stage != net::Stage::kDone || outcome.status != 200) {
    return fw::fail(request_failed(outcome));
  }
  // With exceptions off, malformed text yields a discarded value, which must be tested before use.
  auto answer = json::parse(outcome.body, nullptr, /*allow_exceptions=*/false);
  if (answer.is_discarded()) return fw::fail("The platform's answer is not readable");
  return answer;
}

// full_info passes the list inside `player` itself as `formats`, so this may read the address and
// the live flag of `player` but must not iterate its formats while appending.
void VideoPlatformClient::add_manifest_formats(const PlayerInfo& player, json& formats) const {
  if (!player.hls_manifest_url) return;
  // A manifest that cannot be read adds nothing; it is no failure of the whole answer.
  net::Request request;
  request.url = *player.hls_manifest_url;
  const auto outcome = net::transfer(request, config_.limits);
  if (outcome.stage != net::Stage::kDone || outcome.status != 200) return;
  for (auto& format : hls_formats(outcome.body, *player.hls_manifest_url, player.live)) {
    formats.push_back(std::move(format));
  }
}

fw::Result<VideoInfo> VideoPlatformClient::full_info(const std::string& video_id) const {
  auto answer = player(video_id);
  if (!answer) return fw::fail(answer.error());
  auto read = read_player_answer(*answer);
  if (!read) return fw::fail(read.error());
  // Must come before the sort, so that the manifest's variants are ranked among the other formats.
  add_manifest_formats(*read, read->info.formats);
  sort_formats(read->info.formats);
  return std::move(read->info);
}

}  // namespace vantorel
