/*
 * Checks how a video address becomes one JSON text of details and formats, from picking out the id
 * and reading the platform's answer to expanding a live manifest, reading the settings and running
 * the command as a page calls it. Tests that need a platform start a loopback HTTP server whose
 * handler changes one shared sample answer to suit the case. The configuration is built from that
 * server's origin, so the server has to exist first, and whatever its handler captures by
 * reference has to outlive it. The requests it recorded are checked as well as the text, which
 * shows whether a failure cost no request, one or two.
 */
#include "commands/video_info.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>

#include "commands/hls_manifest.h"
#include "commands/registry.h"
#include "commands/video_id.h"
#include "fw/testing/calls.h"
#include "fw/testing/loopback_http_server.h"
#include "fw/testing/services.h"

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using fw::testing::http_answer;
using fw::testing::LoopbackHttpServer;
using fw::testing::RecordedRequest;
using nlohmann::json;

// The shape of the platform's player answer, cut down to a few formats of each kind.
constexpr const char* kPlayerAnswer = R"({
  "responseContext": {"visitorData": "x"},
  "playabilityStatus": {"status": "OK", "playableInEmbed": true},
  "streamingData": {
    "expiresInSeconds": "21540",
    "formats": [
      {"itag": 18, "url": "https://media.example.test/18", "mimeType": "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\"",
       "bitrate": 503000, "width": 640, "height": 360, "fps": 25, "qualityLabel": "360p",
       "audioQuality": "AUDIO_QUALITY_LOW", "approxDurationMs": "212091"}
    ],
    "adaptiveFormats": [
      {"itag": 137, "url": "https://media.example.test/137", "mimeType": "video/mp4; codecs=\"avc1.640028\"",
       "bitrate": 4400000, "width": 1920, "height": 1080, "fps": 25, "qualityLabel": "1080p", "contentLength": "75000000"},
      {"itag": 271, "url": "https://media.example.test/271", "mimeType": "video/webm; codecs=\"vp9\"",
       "bitrate": 9000000, "width": 2560, "height": 1440, "fps": 25, "qualityLabel": "1440p"},
      {"itag": 248, "signatureCipher": "s=AB&sp=sig&url=https%3A%2F%2Fmedia.example.test%2F248",
       "mimeType": "video/webm; codecs=\"vp9\"", "bitrate": 2600000, "width": 1920, "height": 1080},
      {"itag": 140, "url": "https://media.example.test/140", "mimeType": "audio/mp4; codecs=\"mp4a.40.2\"",
       "bitrate": 130000, "audioQuality": "AUDIO_QUALITY_MEDIUM", "audioSampleRate": "44100"},
      {"itag": 251, "url": "https://media.example.test/251", "mimeType": "audio/webm; codecs=\"opus\"",
       "bitrate": 150000, "audioQuality": "AUDIO_QUALITY_MEDIUM"}
    ]
  },
  "videoDetails": {
    "videoId": "ID_OF_VIDEO", "title": "A short clip", "lengthSeconds": "212",
    "channelId": "UC123", "author": "Someone", "shortDescription": "About the clip",
    "thumbnail": {"thumbnails": [{"url": "https://img.example.test/a.jpg", "width": 120, "height": 90}]},
    "viewCount": "42", "isLiveContent": false
  }
})";

// Parses the sample afresh on each call, so a test can alter the result without touching
// another's. Only the id and the title are replaced; the six formats stay, and the tests count on
// them: one in "formats" and five in "adaptiveFormats".
json player_answer(std::string_view id, std::string_view title) {
  auto answer = json::parse(kPlayerAnswer);
  answer["videoDetails"]["videoId"] = id;
  answer["videoDetails"]["title"] = title;
  return answer;
}

// The client object is expected back in the request body under context.client and the agent in the
// user-agent header, so both have values a test can recognise.
VideoPlatformConfig config_for(const LoopbackHttpServer& server) {
  VideoPlatformConfig config;
  config.base = server.origin();
  config.client = {{"clientName", "TEST"}, {"clientVersion", "1.0"}};
  config.user_agent = "test-agent/1";
  return config;
}

// The parse is told not to throw: a body that is not JSON becomes a discarded value, which is no
// object, and gives an empty id just as a missing key does.
std::string video_id_of(const RecordedRequest& request) {
  auto body = json::parse(request.body, nullptr, false);
  return body.is_object() ? body.value("videoId", "") : "";
}

// An id is eleven characters, taken exactly as written. It may come from the v parameter at any
// position in the query, from certain path segments, or stand alone as the whole text.
TEST(VideoId, ReadsTheIdOutOfCommonAddresses) {
  struct Case {
    const char* text;
    const char* id;  // nullptr: no id
  };
  // The refused rows are near misses. "short" has 5 characters and "dQw4w9WgXcQx" has 12; "%67" is
  // an encoded "g", so decoding it would give a valid id; and eleven good characters after
  // /channel/ still do not count as a video.
  const std::vector<Case> cases = {
      {"https://www.example.test/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"http://example.test/watch?v=dQw4w9WgXcQ&t=42s&list=PL1", "dQw4w9WgXcQ"},
      {"https://example.test/watch?feature=share&v=a-b_c-d_e-f#t=3", "a-b_c-d_e-f"},
      {"https://music.example.test/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"https://example.test/embed/dQw4w9WgXcQ?start=3", "dQw4w9WgXcQ"},
      {"https://example.test/shorts/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"https://example.test/live/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"", nullptr},
      {" dQw4w9WgXcQ", nullptr},  // used unchanged, never trimmed
      {"https://example.test/watch?v=short", nullptr},
      {"https://example.test/watch?v=dQw4w9WgXcQx", nullptr},
      {"https://example.test/watch?v=dQw4w9W%67XcQ", nullptr},
      {"https://example.test/playlist?list=PL0123456789", nullptr},
      {"https://example.test/channel/dQw4w9WgXcQ", nullptr},
      {"https://example.test/", nullptr},
  };
  for (const auto& c : cases) {
    auto id = video_id_from(c.text);
    // The ASSERT forms leave the test at the first wrong row, which keeps the dereference below
    // from running on a result that holds an error.
    if (c.id) {
      ASSERT_TRUE(id) << c.text;
      EXPECT_EQ(*id, c.id) << c.text;
    } else {
      // The message dereferences the id, which is sound because it is evaluated only when the
      // assertion fails, that is, when there is an id.
      ASSERT_FALSE(id) << c.text << " gave " << *id;
      EXPECT_EQ(id.error(), kNoVideoId);
    }
  }
}

// Follows one successful call from end to end: the text's form, the details, the order and flags
// of the formats, and finally the request that was sent.
TEST(VideoInfo, AnswersTheWholeDocument) {
  // Echoes the id it was asked for, so the id in the details also proves that the right one went
  // out in the request.
  LoopbackHttpServer server([](const RecordedRequest& request, std::stop_token) {
    return http_answer(200, player_answer(video_id_of(request), "A short clip").dump());
  });
  auto text =
      video_info_text(config_for(server), "https://www.example.test/watch?v=ID_OF_VIDE0&t=5");
  ASSERT_TRUE(text) << text.error();

  // Compact, keys in byte order, exactly two keys at the top, formats first.
  const auto document = json::parse(*text);
  // The JSON library keeps object keys sorted and dumps without spaces, so parsing and dumping
  // again reproduces the text only if it was already compact and in key order.
  EXPECT_EQ(*text, document.dump());
  EXPECT_TRUE(text->starts_with(R"({"formats":[{)")) << text->substr(0, 40);
  ASSERT_EQ(document.size(), 2u);
  ASSERT_TRUE(document.contains("video_details"));

  const auto& details = document["video_details"];
  EXPECT_EQ(details["title"], "A short clip");
  EXPECT_EQ(details["lengthSeconds"], "212");
  // Two fields change shape on the way: shortDescription becomes description, and the list nested
  // in thumbnail.thumbnails becomes thumbnails directly.
  EXPECT_EQ(details["description"], "About the clip");
  EXPECT_EQ(details["thumbnails"][0]["url"], "https://img.example.test/a.jpg");
  EXPECT_EQ(details["videoId"], "ID_OF_VIDE0");
  EXPECT_EQ(details["author"], "Someone");

  // Pictures first, highest first, then by bitrate; sound-only formats keep an explicit null
  // height; the format whose address needs the platform's player code is listed too.
  std::vector<int> itags;
  for (const auto& format : document["formats"]) itags.push_back(format["itag"].get<int>());
  // 271 leads with height 1440. 137 and 248 are both 1080 high, so 4400000 goes before 2600000,
  // and 18 follows with 360. Of the sound-only pair, 251 with 150000 goes before 140 with 130000.
  EXPECT_EQ(itags, (std::vector<int>{271, 137, 248, 18, 251, 140}));
  for (const auto& format : document["formats"]) {
    const int itag = format["itag"];
    const bool video = itag == 271 || itag == 137 || itag == 248 || itag == 18;
    EXPECT_EQ(format["hasVideo"], video) << itag;
    // Itag 18 is the one format here with both picture and sound, its codecs naming one of each;
    // the other picture formats are silent.
    EXPECT_EQ(format["hasAudio"], !video || itag == 18) << itag;
    EXPECT_EQ(format["isLive"], false);
    EXPECT_EQ(format["isHLS"], false);
    ASSERT_TRUE(format.contains("height")) << itag;
    EXPECT_EQ(format["height"].is_null(), !video) << itag;
    EXPECT_TRUE(format["mimeType"].get<std::string>().find("; codecs=\"") != std::string::npos);
  }
  // Positions follow from the order checked above: 3 is itag 18, and 2 is itag 248, the one with a
  // ciphered address.
  EXPECT_EQ(document["formats"][3]["mimeType"], "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\"");
  EXPECT_EQ(document["formats"][3]["bitrate"], 503000);
  EXPECT_EQ(document["formats"][2]["height"], 1080);
  EXPECT_EQ(document["formats"][2]["mimeType"], "video/webm; codecs=\"vp9\"");

  // One request, to the configured address only, asking for the id and nothing else.
  const auto requests = server.requests();
  // Has to be an ASSERT, since the lines below index the first request.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/youtubei/v1/player");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].header("user-agent"), "test-agent/1");
  const auto body = json::parse(requests[0].body);
  EXPECT_EQ(body["videoId"], "ID_OF_VIDE0");
  // Compares the whole client object, so an added or dropped key fails as well as a changed value.
  EXPECT_EQ(body["context"]["client"], (json{{"clientName", "TEST"}, {"clientVersion", "1.0"}}));
}

// The sample gives the length as a string, but a number has to come out the same way: 75 becomes
// "75". Calls the reader directly, so no server is involved.
TEST(VideoInfo, NumericLengthBecomesDigits) {
  auto answer = player_answer("dQw4w9WgXcQ", "t");
  answer["videoDetails"]["lengthSeconds"] = 75;
  auto read = read_player_answer(answer);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->info.details["lengthSeconds"], "75");
}

// Failures answer the client's message alone and never a partial document.
TEST(VideoInfo, PlatformErrors) {
  // The last field is how many requests the server must have seen once the call has failed, which
  // pins down what is retried.
  struct Case {
    const char* name;
    std::string answer;
    const char* error;
    std::size_t requests;
  };
  // Sets whatever the pointer names, replacing the old value whole. Writing /playabilityStatus
  // therefore also drops any field not given again, which is how the "no reason" row comes to have
  // none.
  auto with = [](const char* pointer, json value) {
    auto answer = player_answer("dQw4w9WgXcQ", "t");
    answer[json::json_pointer(pointer)] = std::move(value);
    return answer.dump();
  };
  // Removes a key from the top level of the answer only.
  auto without = [](const char* key) {
    auto answer = player_answer("dQw4w9WgXcQ", "t");
    answer.erase(key);
    return answer.dump();
  };
  // The platform's own reason is passed on word for word; without one the message falls back to
  // the status. A 404 is final after one request, while a 500 is asked a second time before the
  // failure is reported.
  const std::vector<Case> cases = {
      {"login required",
       http_answer(200, with("/playabilityStatus", {{"status", "LOGIN_REQUIRED"},
                                                    {"reason", "Sign in to confirm your age"}})),
       "Sign in to confirm your age", 1},
      {"unavailable",
       http_answer(
           200, with("/playabilityStatus", {{"status", "ERROR"}, {"reason", "Video unavailable"}})),
       "Video unavailable", 1},
      {"no reason", http_answer(200, with("/playabilityStatus", {{"status", "UNPLAYABLE"}})),
       "The video is not playable: UNPLAYABLE", 1},
      {"no formats", http_answer(200, without("streamingData")),
       "The platform gave no stream formats for this video", 1},
      {"no details", http_answer(200, without("videoDetails")),
       "The platform's answer has no video details", 1},
      {"no title", http_answer(200, with("/videoDetails/title", nullptr)),
       "The platform's answer has no video title", 1},
      {"not JSON", http_answer(200, "<html>consent</html>"),
       "The platform's answer is not readable", 1},
      {"not found", http_answer(404, "{}"), "Request failed: HTTP 404", 1},
      {"server error, tried twice", http_answer(500, "{}"), "Request failed: HTTP 500", 2},
  };
  // A new server for each row starts the request count at zero.
  for (const auto& c : cases) {
    LoopbackHttpServer server([&](const RecordedRequest&, std::stop_token) { return c.answer; });
    auto text = video_info_text(config_for(server), "https://example.test/watch?v=dQw4w9WgXcQ");
    ASSERT_FALSE(text) << c.name;
    EXPECT_EQ(text.error(), c.error) << c.name;
    EXPECT_EQ(server.requests().size(), c.requests) << c.name;
  }
}

// The server would answer properly, so a request sent in spite of a bad address would show up both
// as a success and in the recorded list.
TEST(VideoInfo, NoIdMeansNoRequest) {
  LoopbackHttpServer server([](const RecordedRequest&, std::stop_token) {
    return http_answer(200, player_answer("dQw4w9WgXcQ", "t").dump());
  });
  for (const char* url : {"", "https://example.test/playlist?list=PL1", "watch"}) {
    auto text = video_info_text(config_for(server), url);
    ASSERT_FALSE(text) << url;
    EXPECT_EQ(text.error(), kNoVideoId);
  }
  // One server serves all three addresses, so this single check after the loop covers them
  // together.
  EXPECT_TRUE(server.requests().empty());
}

// A bare id gets past the id check, so the failure has to come from the connection. Only the start
// of the message is compared, because the rest describes the network error.
TEST(VideoInfo, UnreachablePlatform) {
  VideoPlatformConfig config;
  config.base = "http://127.0.0.1:" + std::to_string(fw::testing::closed_port());
  auto text = video_info_text(config, "dQw4w9WgXcQ");
  ASSERT_FALSE(text);
  EXPECT_TRUE(text.error().starts_with("Request failed: ")) << text.error();
}

// A live answer may name a manifest whose variants join the ordinary formats. A manifest that
// cannot be fetched or read costs only those variants; the call still succeeds.
TEST(VideoInfo, LiveManifestAddsItsVariants) {
  const std::string manifest =
      "#EXTM3U\n"
      "#EXT-X-INDEPENDENT-SEGMENTS\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=1200000,CODECS=\"avc1.4d401f,mp4a.40.2\",RESOLUTION=1280x720,"
      "FRAME-RATE=29.97\n"
      "variant/720.m3u8\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=90000,CODECS=\"mp4a.40.2\"\n"
      "https://media.example.test/audio.m3u8\n";
  // The missing entry carries the good manifest as its body, so nothing but the 404 status can
  // cause it to be ignored.
  std::map<std::string, std::string> manifests = {
      {"/hls/good.m3u8", http_answer(200, manifest)},
      {"/hls/garbage.m3u8", http_answer(200, "<html>")},
      {"/hls/missing.m3u8", http_answer(404, manifest)},
  };
  for (const auto& [path, reply] : manifests) {
    // The handler needs the server's own origin, which is known only once the server is running.
    // It therefore captures this string by reference, and the string is filled in before the first
    // request. Declared ahead of the server, it also outlives the handler.
    std::string origin;
    LoopbackHttpServer server([&](const RecordedRequest& request, std::stop_token) -> std::string {
      // Two requests arrive here: the player request, answered below, and the fetch of the
      // manifest, which gets this round's reply.
      if (request.target != "/youtubei/v1/player") return reply;
      auto answer = player_answer("dQw4w9WgXcQ", "Live");
      answer["videoDetails"]["isLive"] = true;
      answer["videoDetails"]["lengthSeconds"] = "0";
      answer["streamingData"]["hlsManifestUrl"] = origin + path;
      return http_answer(200, answer.dump());
    });
    origin = server.origin();
    auto text = video_info_text(config_for(server), "dQw4w9WgXcQ");
    ASSERT_TRUE(text) << path << ": " << text.error();
    const auto formats = json::parse(*text)["formats"];
    std::vector<json> hls;
    for (const auto& format : formats) {
      // The live flag applies to the ordinary formats too, not just to the variants from the
      // manifest.
      EXPECT_EQ(format["isLive"], true);
      if (format["isHLS"] == true) hls.push_back(format);
    }
    // With no variants added, the sample's six formats remain.
    if (path != "/hls/good.m3u8") {
      EXPECT_TRUE(hls.empty()) << path;
      EXPECT_EQ(formats.size(), 6u) << path;
      continue;
    }
    // Two variants on top of the six ordinary formats make eight.
    ASSERT_EQ(hls.size(), 2u);
    EXPECT_EQ(formats.size(), 8u);
    // 720 sorts between the 1080 formats and the 360 one; the sound-only variant after the
    // pictures.
    EXPECT_EQ(formats[3]["isHLS"], true);
    // The manifest separates codecs with a bare comma; the type is written with a comma and a
    // space, as in the platform's own formats.
    EXPECT_EQ(hls[0]["mimeType"], "video/ts; codecs=\"avc1.4d401f, mp4a.40.2\"");
    EXPECT_EQ(hls[0]["height"], 720);
    EXPECT_EQ(hls[0]["width"], 1280);
    // The manifest says 29.97, and the frame rate is given as the nearest whole number.
    EXPECT_EQ(hls[0]["fps"], 30);
    EXPECT_EQ(hls[0]["bitrate"], 1200000);
    // A relative address replaces the last segment of the manifest's own: variant/720.m3u8 against
    // /hls/good.m3u8 gives /hls/variant/720.m3u8.
    EXPECT_EQ(hls[0]["url"], origin + "/hls/variant/720.m3u8");
    // This variant states no resolution and only a sound codec, which makes its type audio and its
    // height an explicit null.
    EXPECT_EQ(hls[1]["mimeType"], "audio/ts; codecs=\"mp4a.40.2\"");
    EXPECT_TRUE(hls[1]["height"].is_null());
    EXPECT_EQ(hls[1]["hasVideo"], false);
    EXPECT_EQ(hls[1]["url"], "https://media.example.test/audio.m3u8");
  }
}

// Splitting the attributes at each comma would cut CODECS in two and spoil what follows it. The
// text also has CRLF line ends, which must not stay on the address or the last attribute.
TEST(HlsManifest, QuotedValuesMayHoldCommas) {
  const auto formats = hls_formats(
      "#EXTM3U\r\n#EXT-X-STREAM-INF:CODECS=\"avc1.64001f,mp4a.40.2\",BANDWIDTH=5,"
      "RESOLUTION=640x360\r\n/v.m3u8\r\n",
      "https://host.test/a/b.m3u8", false);
  ASSERT_EQ(formats.size(), 1u);
  EXPECT_EQ(formats[0]["mimeType"], "video/ts; codecs=\"avc1.64001f, mp4a.40.2\"");
  EXPECT_EQ(formats[0]["bitrate"], 5);
  EXPECT_EQ(formats[0]["height"], 360);
  // An address starting with a slash is resolved from the host, so the manifest's folder /a/ is
  // dropped.
  EXPECT_EQ(formats[0]["url"], "https://host.test/v.m3u8");
  // The same kind of entry without the #EXTM3U line in front is not taken for a manifest and
  // yields nothing.
  EXPECT_TRUE(hls_formats("#EXT-X-STREAM-INF:BANDWIDTH=5\n/v.m3u8\n", "https://h/", false).empty());
}

// The addresses of formats and variants go on to the downloading tool, which would read a
// "file:" address from the disk: only http and https ones are offered. A format with a ciphered
// address instead of a plain one is offered (the tool resolves it); one with no address at all
// is not.
TEST(VideoInfo, OnlyWebAddressesAreOfferedToTheTools) {
  // The bitrates 1 to 5 serve as labels for telling which entries survive. The scheme is compared
  // without regard to case, so 4 stays, and 5 becomes an https address once resolved against the
  // manifest's.
  const auto formats = hls_formats(
      "#EXTM3U\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=1\nfile:///etc/passwd\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=2\ndata:application/x-mpegurl,x\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=3\nftp://media.test/v.m3u8\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=4\nHTTPS://media.test/v.m3u8\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=5\nrelative/v.m3u8\n",
      "https://host.test/a/b.m3u8", false);
  std::vector<long> kept;
  for (const auto& format : formats) kept.push_back(format["bitrate"].get<long>());
  // Also shows that the variants keep the manifest's order at this stage; ordering by bitrate
  // would put 5 first.
  EXPECT_EQ(kept, (std::vector<long>{4, 5}));
  // A manifest from a file names no variant at all.
  EXPECT_TRUE(hls_formats("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n",
                          "file:///tmp/list.m3u8", false)
                  .empty());

  LoopbackHttpServer server([](const RecordedRequest&, std::stop_token) {
    auto answer = player_answer("ID_OF_VIDE0", "Clip");
    // Itags 1 to 3 have addresses that are not full web addresses, 4 has none, and 5 has a cipher
    // that is not text, so all five are dropped. Itags 6 and 399 stay on the strength of a textual
    // cipher, even though the url of 6 is null.
    auto& adaptive = answer["streamingData"]["adaptiveFormats"];
    adaptive.push_back({{"itag", 1}, {"url", "file:///etc/passwd"}, {"mimeType", "video/mp4"}});
    adaptive.push_back({{"itag", 2}, {"url", "/relative"}, {"mimeType", "video/mp4"}});
    adaptive.push_back({{"itag", 3}, {"url", "javascript:x"}, {"mimeType", "video/mp4"}});
    adaptive.push_back({{"itag", 4}, {"mimeType", "video/mp4"}, {"height", 480}});
    adaptive.push_back({{"itag", 5}, {"signatureCipher", 7}, {"mimeType", "video/mp4"}});
    adaptive.push_back({{"itag", 6}, {"url", nullptr}, {"cipher", "s=AB"}, {"mimeType", "x"}});
    adaptive.push_back({{"itag", 399},
                        {"cipher", "s=CD&url=https%3A%2F%2Fmedia.example.test%2F399"},
                        {"mimeType", "video/mp4; codecs=\"av01.0.08M.08\""},
                        {"height", 1080},
                        {"bitrate", 1000}});
    return http_answer(200, answer.dump());
  });
  auto text = video_info_text(config_for(server), "ID_OF_VIDE0");
  ASSERT_TRUE(text) << text.error();
  const auto document = json::parse(*text);
  std::vector<int> itags;
  for (const auto& format : document["formats"]) {
    itags.push_back(format["itag"].get<int>());
    // A url key may be present but null, as with itag 6, so its type is checked before it is read
    // as text.
    if (format.contains("url") && format["url"].is_string()) {
      EXPECT_TRUE(format["url"].get<std::string>().starts_with("https://")) << format.dump();
    } else {
      EXPECT_TRUE(format.contains("signatureCipher") || format.contains("cipher")) << format.dump();
    }
  }
  // 399 is 1080 high with a bitrate of only 1000, so it comes last of the three at that height. 6
  // has neither height nor bitrate and ends the list.
  EXPECT_EQ(itags, (std::vector<int>{271, 137, 248, 399, 18, 251, 140, 6}));
}

// Without an address the settings are refused with a message meant for the user. The slash at the
// end of a given address is removed, so a path that starts with one can be appended without
// doubling it.
TEST(VideoPlatformSettings, AddressIsRequired) {
  auto missing = video_platform_config(fw::InstallationSettings(json::object()));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "The video platform is not configured for this installation (no address set)");

  auto given = video_platform_config(fw::InstallationSettings(
      json{{"endpoints", {{"video_platform_info", "https://platform.test/"}}},
           {"video_platform", {{"client", {{"clientName", "X"}}}, {"user_agent", "ua"}}}}));
  ASSERT_TRUE(given) << given.error();
  EXPECT_EQ(given->base, "https://platform.test");
  EXPECT_EQ(given->client, (json{{"clientName", "X"}}));
  EXPECT_EQ(given->user_agent, "ua");
}

// A recording stand-in for the page's answer handle.
// The command as pages call it, with the platform's address among the installation settings.
class VideoInfoCommand : public ::testing::Test {
 protected:
  // Builds the services anew for each call, with the given origin in their settings, so one test
  // can try several addresses. The returned answer fills in later, while the main loop is pumped
  // or waited on.
  std::shared_ptr<fw::testing::Answer> start(json args, const std::string& origin) {
    services.emplace(
        calls.workers(),
        fw::InstallationSettings(json{
            {"endpoints", {{"video_platform_info", origin}}},
            {"video_platform", {{"client", {{"clientName", "TEST"}, {"clientVersion", "1.0"}}}}}}));
    return calls.start(program_commands(), **services, "get_video_info", std::move(args));
  }

  // Declared before the services because they are built on its workers; members are destroyed in
  // reverse order, so the services go first.
  fw::testing::CallRecorder calls;
  std::optional<fw::testing::TestServices> services;
};

// Starts the slow call first and holds it at the server until the fast one has been answered,
// which shows that a waiting call does not block a later one.
TEST_F(VideoInfoCommand, CallsInFlightAnswerInTheOrderTheyFinish) {
  // Written by the test and read by the handler on another thread, hence atomic. It is declared
  // before the server so that it outlives the handler.
  std::atomic<bool> fast_answered = false;
  LoopbackHttpServer server([&](const RecordedRequest& request, std::stop_token stop) {
    const auto id = video_id_of(request);
    if (id == "slow_video1") {
      // Held until the page has the other answer.
      const auto deadline = std::chrono::steady_clock::now() + 10s;
      // Stops waiting on the flag, on the server shutting down, or after ten seconds, so a failed
      // test cannot hang. That limit is shorter than the 15 seconds the test waits for an answer.
      while (!fast_answered && !stop.stop_requested() &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
      }
    }
    return http_answer(200, player_answer(id, "title of " + id).dump());
  });
  auto slow = start({{"url", "https://example.test/watch?v=slow_video1"}}, server.origin());
  auto fast = start({{"url", "https://example.test/watch?v=fast_video1"}}, server.origin());
  ASSERT_TRUE(fw::testing::pump_until([&] { return fast->done; }, 15s));
  // Has to come before the flag is set; afterwards the slow call could finish at any moment.
  EXPECT_FALSE(slow->done);
  fast_answered = true;
  ASSERT_TRUE(fw::testing::pump_until([&] { return slow->done; }, 15s));
  // The titles are made from the requested ids, so answers delivered to the wrong call would be
  // noticed. The value is a string holding JSON, not an object, and needs parsing first.
  for (const auto& [answer, tag] : {std::pair{fast, "fast"}, std::pair{slow, "slow"}}) {
    ASSERT_TRUE(answer->result()) << answer->result().error();
    const auto document = json::parse(answer->value.get<std::string>());
    EXPECT_EQ(document["video_details"]["title"], std::string("title of ") + tag + "_video1");
  }
}

TEST_F(VideoInfoCommand, ArgumentAndSettingErrors) {
  // Runs one call to its end and returns its error text, so the cases below differ only in
  // arguments and origin.
  const auto error = [&](json args, const std::string& origin) {
    return fw::testing::error_of(fw::testing::CallRecorder::wait(start(std::move(args), origin)));
  };
  // An address for calls that must fail before anything is sent; a connection attempt would give a
  // "Request failed" message instead of the ones expected.
  const std::string unused = "http://127.0.0.1:1";
  EXPECT_EQ(error(json::object(), unused),
            "invalid args `url` for command `get_video_info`: command get_video_info missing "
            "required key url");
  EXPECT_EQ(error({{"url", 5}}, unused),
            "invalid args `url` for command `get_video_info`: invalid type: integer `5`, "
            "expected a string");
  // An empty address counts as not set. The id is valid here, so the message can only be about the
  // setting.
  EXPECT_EQ(error({{"url", "dQw4w9WgXcQ"}}, ""),
            "The video platform is not configured for this installation (no address set)");
  EXPECT_EQ(error({{"url", ""}}, unused), kNoVideoId);
}

}  // namespace
}  // namespace vantorel
