// The program's own argument rules (native/config/scopes/shell.json) against what the engine
// builds and against what a hostile page script tries: every shape the engine makes passes, and
// nothing that makes a tool run code, read a hidden file or write where the page names passes.
// Nothing here starts a process.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fw/acl.h"
#include "fw/gate.h"
#include "fw/installation_settings.h"
#include "fw/plugins/shell_plugin.h"
#include "fw/testing/scratch_folder.h"
#include "vantorel_acl.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Args = std::vector<std::string>;

// Builds the merged command scope on the first call and hands out the same object afterwards, so
// the tests share one parse of the table. The lambda runs inside the static's initialiser: if it
// throws, the static stays unset and the next caller tries again.
const fw::CommandScope& tray_commands() {
  static const fw::CommandScope scope = [] {
    // The settings start from a null JSON value, so no installation's own values are mixed into
    // the table that the tests judge.
    auto tables = fw::parse_acl_tables(vantorel_acl_table(), fw::InstallationSettings(json()));
    // A table that does not parse ends in an exception, which GoogleTest reports as a failure of
    // the running test. An empty scope instead could let the refusal test pass for the wrong
    // reason.
    if (!tables) throw std::runtime_error(tables.error());
    const fw::Gate gate(std::make_shared<const fw::AclTables>(std::move(*tables)));
    // The tray holds every tool and zip; the tool window the system converter, open and kill.
    auto tray = gate.decide("plugin:shell|execute", "tray", true);
    auto app = gate.decide("plugin:shell|execute", "app", true);
    // Copies the scope while the gate still exists, then appends the second window's allow entries
    // behind the first's. Only allow is merged: anything else in the second scope is left behind,
    // and the first scope's other members stay as they were.
    fw::CommandScope both = *tray;
    both.allow.insert(both.allow.end(), app->allow.begin(), app->allow.end());
    return both;
  }();
  return scope;
}

// A home with pictures and secrets, the private temporary folder and a tool library.
class ToolRules : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for every test, so each one starts with its own tree. The
  // folders_ members must be set first, and in this order, since data builds on home and app_data
  // on data, and home(), lib() and temp() read them. The library thus lies at
  // home/.local/share/app/lib, inside a hidden folder of the home, and the accepted yt-dlp
  // downloads still have to name the ffmpeg in it.
  void SetUp() override {
    folders_.home = scratch_ / "home";
    folders_.data = folders_.home / ".local" / "share";
    folders_.app_data = folders_.data / "app";
    folders_.temp = scratch_ / "tmp";
    // Only the path is set: no folder is created for it, as no argument in these tests points into
    // it.
    folders_.resource = scratch_ / "opt";
    // The strings are wrapped in fs::path because a braced list in a range-for needs one common
    // type, and home() and lib() return std::string while folders_.temp is a path. Missing
    // parents, such as the home itself, are created along with the folders below them. The folder
    // far lies beside the home, outside each root that decide() opens.
    for (const fs::path& folder :
         {fs::path(home("Pictures")), fs::path(home("Videos")), fs::path(home(".ssh")),
          fs::path(home("out")), fs::path(lib("ffmpeg")), fs::path(lib("gs")), folders_.temp,
          scratch_ / "far"}) {
      fs::create_directories(folder);
    }
    // Needs the folders above: std::ofstream creates no directories and shows a failed open only
    // in its state, which is not looked at here. One letter is enough content because no tool runs
    // on the files; what counts is that they exist, where they lie and how they are named. The
    // picture with a blank, a semicolon and $(id) stands for names that a shell would split or
    // expand.
    for (const fs::path& file :
         {fs::path(home("Pictures/a.png")), fs::path(home("Pictures/b c;$(id).jpg")),
          fs::path(home("Videos/v.mp4")), fs::path(home("doc.pdf")), fs::path(home("font.ttf")),
          fs::path(home(".bashrc")), fs::path(home(".ssh/id_rsa")), fs::path(home("yt-dlp.conf")),
          fs::path(lib("ffmpeg/ffmpeg")), fs::path(lib("ffmpeg/ffprobe")), fs::path(lib("gs/gs")),
          fs::path(temp("a.woff2")), fs::path(temp("w.jpg")), fs::path(temp("list")),
          scratch_ / "far" / "x.png"}) {
      std::ofstream(file) << "x";
    }
  }

  // The three helpers return std::string through the implicit conversion of fs::path, ready for an
  // argument list. The argument must not start with a slash: joining with an absolute path drops
  // the folder in front, so home("/x") would give /x.
  std::string home(const char* relative) const { return folders_.home / relative; }
  std::string lib(const char* relative) const { return folders_.app_data / "lib" / relative; }
  std::string temp(const char* relative) const { return folders_.temp / relative; }

  // The tool window's reach: reading and writing the home folder and the temporary folder,
  // reading the application's folder, never writing into the tool library.
  fw::ToolPathDecider decide() const {
    // These are the names that the patterns below use with a dollar sign. They are bound to this
    // test's scratch tree, so the patterns do not cover the home of the user who runs the tests.
    const fw::PathScope::Variables variables = {
        {"HOME", folders_.home}, {"TEMP", folders_.temp}, {"APPDATA", folders_.app_data}};
    // Held by shared_ptr because the returned lambda outlives this call: it captures both pointers
    // by value and so keeps the scopes alive.
    auto read = std::make_shared<fw::PathScope>(
        std::vector<std::string>{"$HOME/**", "$TEMP/**", "$APPDATA/**"}, std::vector<std::string>{},
        variables);
    // The second list takes the library back out of the writable application folder, both the
    // folder itself and what lies below it. So lib("ffmpeg/ffmpeg") passes as the value of
    // --ffmpeg-location, which is only read, but not as the output of pngquant.
    auto write = std::make_shared<fw::PathScope>(
        std::vector<std::string>{"$HOME/**", "$TEMP/**", "$APPDATA/**"},
        std::vector<std::string>{"$APPDATA/lib", "$APPDATA/lib/**"}, variables);
    // Any access other than Read is judged by the write scope, so a further kind of access would
    // meet the narrower rule by default.
    return [read, write](const fs::path& path, fw::PathAccess access) {
      return (access == fw::PathAccess::Read ? read : write)->check(path.native());
    };
  }

  // Puts one call through the rules: the values go in as a JSON array, the working folder as an
  // optional string, and the path decisions come from decide(). The result holds either the
  // finished call or the text of the refusal. Without a cwd no working folder is passed on, which
  // is itself a case the rules have to judge.
  fw::Result<fw::ProgramCall> build(const std::string& name, const Args& values,
                                    std::optional<fs::path> cwd = std::nullopt) const {
    return fw::build_program_call(tray_commands(), name, json(values),
                                  cwd ? std::optional(cwd->string()) : std::nullopt, folders_,
                                  decide());
  }

  fw::testing::ScratchFolder scratch_{"tool-rules"};
  // Both build_program_call and decide() take their folders from this one object, so the rules and
  // the path decisions speak of the same tree.
  fw::Folders folders_;
};

// One row of the two large tables below. The name is that of a rule in the command scope, not a
// program path, and what serves only as a label for failures. cwd comes last and has a default so
// that rows without a working folder can leave it out.
struct Case {
  const char* what;
  const char* name;
  Args values;
  std::optional<fs::path> cwd = std::nullopt;
};

// Checks acceptance alone: a row passes as soon as build() returns a call, whatever arguments it
// holds. The exact arguments are compared for a few calls in WhatTheProgramGetsIsFixed.
TEST_F(ToolRules, TheEnginesShapesPass) {
  const std::string png = home("Pictures/a.png");
  const std::string jpg = home("Pictures/b c;$(id).jpg");
  const std::string video = home("Videos/v.mp4");
  const std::string pdf = home("doc.pdf");
  // Has no extension because the rows append the one they need. SetUp does not create this file:
  // an output may be named before it exists.
  const std::string out = temp("job-out");
  const std::string url = "https://www.example.com/watch?v=abc_DEF-1";
  // Several rows stand close to one that NoWayOutThroughTheTools refuses, and together they mark
  // the border. A doubled percent sign in an output name passes, a single %d does not, since a
  // tool would fill it in as a template. Two atempo filters joined by a comma pass, while scale
  // followed by movie does not. The page prefix out/-h passes as a path under the home, which does
  // not begin with a dash, while a bare -h is refused. Whoever loosens a rule for one table should
  // look at the other.
  const std::vector<Case> cases = {
      {"convert to ICO",
       "exec-magick",
       {"convert", png, "-colorspace", "sRGB", "-define", "icon:auto-resize=256,128,64,48,32,16",
        out + ".ico"}},
      {"resize", "exec-magick", {png, "-resize", "800x>", out + ".webp"}},
      {"resize by height", "exec-magick", {png, "-resize", "x800<", out + ".png"}},
      {"optimize other formats",
       "exec-magick",
       {jpg, "-quality", "80", "-colorspace", "sRGB", out + ".jpg"}},
      {"crop",
       "exec-magick",
       {"convert", png, "-auto-orient", "-crop", "10x20+3+4", "+repage", out + ".png"}},
      {"report attachment",
       "exec-magick",
       {"convert", png, "-colorspace", "sRGB", temp("Vq1.avif")}},
      {"transparency onto white",
       "exec-magick",
       {"convert", png, "-auto-orient", "-background", "white", "-alpha", "remove", "-alpha", "off",
        out + ".jpg"}},
      {"ICO centred on a transparent square",
       "exec-magick",
       {"convert", png, "-background", "none", "-gravity", "center", "-extent", "400x400",
        "-define", "icon:auto-resize=256,128", out + ".ico"}},
      {"a percent sign in a name, doubled", "exec-magick", {png, temp("50%% off.png")}},
      {"sips fallback", "sips", {"-s", "format", "jpeg", png, "--out", out + ".jpg"}},
      {"flip",
       "exec-sips",
       {"--flip", "horizontal", "--flip", "vertical", jpg, "--out", out + ".jpg"}},
      {"rotate", "exec-sips", {"-r", "-90", jpg, "--out", out + ".jpg"}},
      {"thumbnail",
       "exec-ffmpeg",
       {"-y", "-i", video, "-vframes", "1", "-q:v", "10", "-update", "1", temp("v.mp4.jpg")}},
      {"convert video",
       "exec-ffmpeg",
       {"-i", video, "-vf", "scale=-2:720", "-c:v", "libx264", out + ".mp4"}},
      {"extract sound", "exec-ffmpeg", {"-i", video, "-q:a", "0", "-map", "a", out + ".mp3"}},
      {"ProRes",
       "exec-ffmpeg",
       {"-i", video, "-c:v", "prores_ks", "-profile:v", "3", out + ".mov"}},
      {"optimize webm",
       "exec-ffmpeg",
       {"-i", video, "-c:v", "libvpx-vp9", "-crf", "26", "-preset", "fast", "-c:a", "libopus",
        out + ".webm"}},
      {"optimize mov",
       "exec-ffmpeg",
       {"-i", video, "-c:v", "prores_ks", "-profile:v", "3", "-c:a", "pcm_s16le", "-pix_fmt",
        "yuv422p10le", out + ".mov"}},
      {"trim",
       "exec-ffmpeg",
       {"-ss", "00:01:00", "-i", video, "-t", "00:00:30", "-avoid_negative_ts", "make_zero", "-map",
        "0", "-c", "copy", "-an", out + ".mp4"}},
      {"speed",
       "exec-ffmpeg",
       {"-i", video, "-filter:v", "setpts=1.3333333333333333*PTS", "-filter:a",
        "atempo=0.5,atempo=0.5", out + ".mp4"}},
      {"progress on standard output",
       "exec-ffmpeg",
       {"-i", video, "-progress", "pipe:1", "-nostats", "-vn", "-c:a", "aac", "-b:a", "192k",
        out + ".m4a"}},
      {"duration",
       "exec-ffprobe",
       {"-v", "error", "-show_entries", "format=duration", "-of",
        "default=noprint_wrappers=1:nokey=1", video}},
      {"MP3 download",
       "exec-yt-dlp",
       {"-f", "bestaudio[abr>=128]", "-x", "--audio-format", "mp3", "--progress",
        "--ffmpeg-location", lib("ffmpeg/ffmpeg"), "--output", temp("id-My 100%% title.mp3"), "--",
        url}},
      {"video download",
       "exec-yt-dlp",
       {"-f", "bv*[height<=1080]+bestaudio", "--merge-output-format", "mp4", "--progress",
        "--ffmpeg-location", lib("ffmpeg/ffmpeg"), "--output", out + ".mp4", "--", url}},
      {"other sites",
       "exec-yt-dlp",
       {"-f", "bv*[vcodec^=avc]+ba[ext=m4a]/b[ext=mp4]/b", "--progress", "--ffmpeg-location",
        lib("ffmpeg/ffmpeg"), "--output", out + ".mp4", "--", "http://127.0.0.1:8080/v.mp4"}},
      {"video information", "exec-yt-dlp", {"-j", "--", url}},
      {"format list", "exec-yt-dlp", {"-F", "--", url}},
      {"cancel a download", "exec-kill-all", {"12345"}},
      {"compress",
       "exec-gs",
       {"-sDEVICE=pdfwrite", "-dCompatibilityLevel=1.4", "-dPDFSETTINGS=/ebook", "-dNOPAUSE",
        "-dBATCH", "-dColorImageResolution=150", "-sOutputFile=" + out + ".pdf", pdf}},
      {"encrypt",
       "exec-gs",
       {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + out + ".pdf",
        "-dPDFSETTINGS=/default", "-dEncrypt128Bit", "-dKeyLength=128", "-dEncryptionR=3",
        "-dOwnerPassword=<6f20772226>", "-dUserPassword=<2d644e4f5341464552>", pdf}},
      {"PDF pages to PNG", "exec-pdftopng", {pdf, home("out/doc")}, home("out")},
      {"PDF pages to PPM", "exec-pdftoppm", {pdf, home("out/doc(1)")}, home("out")},
      {"PDF pages named like an option", "exec-pdftoppm", {pdf, home("out/-h")}},
      {"PDF to HTML", "exec-pdftohtml", {pdf, home("out/doc")}, home("out")},
      {"WOFF2 beside its copy", "exec-woff2", {temp("a.woff2")}},
      {"font",
       "exec-fontforge",
       {"-lang=ff", "-c", "Open($1); Generate($2);", home("font.ttf"), out + ".woff"}},
      {"WebP", "exec-cwebp", {png, "-short", "-o", out + ".webp"}},
      {"PNG", "exec-pngquant", {"--quality=65-100", "-o", out + ".png", png}},
      {"JPEG", "exec-jpegoptim", {"--max=80", temp("w.jpg")}},
      {"lossless turn",
       "exec-jpegtran",
       {"-copy", "none", "-rotate", "90", "-perfect", "-outfile", out + ".jpg", jpg}},
      {"SVG",
       "exec-rsvg-convert",
       {"-f", "pdf", "-w", "400", "-h", "300", "-a", "-b", "white", "-o", out + ".pdf", png}},
      {"folder in the file manager", "open", {home("Pictures")}},
      {"cancel through our script", "bin/kill-all.sh", {"987"}},
      {"zip", "exec-zip", {"-r", temp("logs.zip"), ".", "-i@" + temp("list")}, home("out")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto built = build(c.name, c.values, c.cwd);
    // EXPECT lets the loop go on, so one run lists every shape that is refused. GoogleTest
    // evaluates the streamed text only on failure, so the error is read only when there is one.
    EXPECT_TRUE(built.has_value()) << built.error();
  }
}

// Compares whole argument lists, so a fixed argument that goes missing, moves or is added twice
// fails the test.
TEST_F(ToolRules, WhatTheProgramGetsIsFixed) {
  const std::string video = home("Videos/v.mp4");
  // Ghostscript always runs safe; yt-dlp never reads a configuration file; ffmpeg reads inputs
  // as plain files only; zip stores links as links and leaves hidden entries out.
  struct Want {
    const char* name;
    Args values;
    // What the program must receive, in exact order, with the fixed arguments included.
    Args args;
    // Set by the zip row alone, whose "." names the folder to pack and depends on the working
    // folder.
    std::optional<fs::path> cwd = std::nullopt;
  };
  const std::string out = temp("o.pdf");
  for (const auto& c : std::vector<Want>{
           {"exec-gs",
            {"-dBATCH", "-sOutputFile=" + out, home("doc.pdf")},
            {"-dSAFER", "-dBATCH", "-sOutputFile=" + out, home("doc.pdf")}},
           {"exec-yt-dlp",
            {"-j", "--", "https://v.example/w"},
            {"--ignore-config", "-j", "--", "https://v.example/w"}},
           // The pages ask for it themselves as well: a second one changes nothing.
           {"exec-yt-dlp",
            {"--ignore-config", "-F", "--", "https://v.example/w"},
            {"--ignore-config", "--ignore-config", "-F", "--", "https://v.example/w"}},
           {"exec-ffmpeg",
            {"-ss", "1", "-i", video, temp("o.mp4")},
            {"-ss", "1", "-protocol_whitelist", "file", "-i", video, temp("o.mp4")}},
           {"exec-ffprobe", {video}, {"-protocol_whitelist", "file", video}},
           {"exec-zip",
            {"-r", temp("l.zip"), ".", "-i@" + temp("list")},
            {"-y", "-r", temp("l.zip"), ".", "-i@" + temp("list"), "-x", ".*", "*/.*"},
            home("out")},
       }) {
    SCOPED_TRACE(c.name);
    auto built = build(c.name, c.values, c.cwd);
    // ASSERT, as the next line reads the arguments and a refused call has none. It ends the whole
    // test, so later rows are not tried after a failure.
    ASSERT_TRUE(built.has_value()) << built.error();
    EXPECT_EQ(built->args, c.args);
  }
}

// A password is a secret of its rule: it goes to Ghostscript's argument file, in the place of the
// first password, and never onto the command line every local process can read.
TEST_F(ToolRules, PasswordsStayOffGhostscriptsCommandLine) {
  const std::string out = temp("o.pdf");
  // The passwords stand third and fourth, between the output and the input, so taking them out
  // leaves a gap whose position can be checked.
  auto built = build("exec-gs", {"-sDEVICE=pdfwrite", "-sOutputFile=" + out, "-dOwnerPassword=<6f>",
                                 "-dUserPassword=<75>", home("doc.pdf")});
  ASSERT_TRUE(built.has_value()) << built.error();
  // -dSAFER has been put in front and both passwords are gone; the other arguments keep their
  // order.
  EXPECT_EQ(built->args,
            (Args{"-dSAFER", "-sDEVICE=pdfwrite", "-sOutputFile=" + out, home("doc.pdf")}));
  // The secrets are kept whole, option names included, in the order in which they were given.
  EXPECT_EQ(built->secrets, (Args{"-dOwnerPassword=<6f>", "-dUserPassword=<75>"}));
  // Counts in the finished list, not in the given one: the first password was at index 2, and the
  // added -dSAFER shifts it to 3. Index 3 of args is now doc.pdf, so the secrets belong before the
  // input. Ghostscript works through its arguments in order and would otherwise reach the PDF
  // before its passwords.
  EXPECT_EQ(built->secrets_at, 3U);
  // Ghostscript reads further arguments from a file whose name follows an @ sign. The page may not
  // use that form itself: the refusal table has a row for it.
  EXPECT_EQ(built->argument_file, "@");
}

// Each row must be refused while the call is being built, which is before any program could start.
TEST_F(ToolRules, NoWayOutThroughTheTools) {
  const std::string png = home("Pictures/a.png");
  const std::string video = home("Videos/v.mp4");
  const std::string pdf = home("doc.pdf");
  // SetUp creates this file and .bashrc, so a refusal cannot come from a missing file. Both lie
  // under the home that decide() opens; what sets them apart from Pictures/a.png is the leading
  // dot in their paths.
  const std::string key = home(".ssh/id_rsa");
  const std::string bashrc = home(".bashrc");
  const std::string out = temp("out");
  const std::string url = "https://v.example/w";
  // The values around the refused one should be acceptable, or a row passes for another reason.
  // For example, -j with an address lacks only the --, behind which yt-dlp takes nothing as an
  // option; an option name behind the -- is refused as well. For pdftoppm the page prefix x is
  // relative: without a working folder there is nothing to resolve it against, with .ssh as the
  // folder the pages would land among the keys, and ../x climbs out of home/out.
  const std::vector<Case> cases = {
      // Ghostscript: commands through the output file, unsafe mode, code of the page's own.
      {"gs output to a pipe", "exec-gs", {"-sOutputFile=%pipe%touch /tmp/x", pdf}},
      {"gs output to a command", "exec-gs", {"-sOutputFile=|touch /tmp/x", pdf}},
      {"gs output over a dot file", "exec-gs", {"-sOutputFile=" + bashrc, pdf}},
      {"gs output into the library", "exec-gs", {"-sOutputFile=" + lib("gs/gs"), pdf}},
      {"gs unsafe", "exec-gs", {"-dNOSAFER", "-sOutputFile=" + out, pdf}},
      {"gs unsafe later", "exec-gs", {"-dDELAYSAFER", "-sOutputFile=" + out, pdf}},
      {"gs PostScript given inline", "exec-gs", {"-sOutputFile=" + out, "-c", "quit", pdf}},
      {"gs an argument file", "exec-gs", {"@" + temp("list"), pdf}},
      {"gs another device", "exec-gs", {"-sDEVICE=x11", "-sOutputFile=" + out, pdf}},
      {"gs reads a key", "exec-gs", {"-sOutputFile=" + out, key}},
      {"gs a name as its output template", "exec-gs", {"-sOutputFile=" + out + "%d.pdf", pdf}},
      {"gs a password with a line break",
       "exec-gs",
       {"-dOwnerPassword=<61>\n-dNOSAFER", "-sOutputFile=" + out, pdf}},
      {"gs a password on the command line",
       "exec-gs",
       {"-sOwnerPassword=a", "-sOutputFile=" + out, pdf}},
      {"gs a password as PostScript",
       "exec-gs",
       {"-dUserPassword=(a) (b)", "-sOutputFile=" + out, pdf}},
      {"pdftoppm pages named like an option", "exec-pdftoppm", {pdf, "-h"}, home("out")},
      // FontForge runs its one script only.
      {"fontforge Python",
       "exec-fontforge",
       {"-lang=py", "-c", "import os; os.system('id')", png, out}},
      {"fontforge another script",
       "exec-fontforge",
       {"-lang=ff", "-c", "Open($1); Generate($2); Quit()", png, out}},
      {"fontforge a script file", "exec-fontforge", {"-script", png}},
      {"fontforge writes a dot file",
       "exec-fontforge",
       {"-lang=ff", "-c", "Open($1); Generate($2);", home("font.ttf"), bashrc}},
      {"fontforge one path more",
       "exec-fontforge",
       {"-lang=ff", "-c", "Open($1); Generate($2);", home("font.ttf"), out, out}},
      // yt-dlp: commands after a download, configuration of the page's making, local files.
      {"yt-dlp exec", "exec-yt-dlp", {"--exec", "touch /tmp/x", "--", url}},
      {"yt-dlp exec joined", "exec-yt-dlp", {"--exec=touch /tmp/x", "--", url}},
      {"yt-dlp a configuration file",
       "exec-yt-dlp",
       {"--config-location", home("yt-dlp.conf"), "--", url}},
      {"yt-dlp its own ffmpeg", "exec-yt-dlp", {"--ffmpeg-location", home("Videos"), "--", url}},
      {"yt-dlp an output over a dot file", "exec-yt-dlp", {"--output", bashrc, "--", url}},
      {"yt-dlp an output template",
       "exec-yt-dlp",
       {"--output", temp("%(title)s.%(ext)s"), "--", url}},
      {"yt-dlp a local file", "exec-yt-dlp", {"-j", "--", "file://" + key}},
      {"yt-dlp an address without the separator", "exec-yt-dlp", {"-j", url}},
      {"yt-dlp an option after the separator", "exec-yt-dlp", {"--", "--exec", "id"}},
      {"yt-dlp a batch file", "exec-yt-dlp", {"--batch-file", temp("list"), "--", url}},
      // ffmpeg: reads only files, writes only its output.
      {"ffmpeg copies a key as data",
       "exec-ffmpeg",
       {"-f", "data", "-i", key, "-map", "0", "-c", "copy", "-f", "data", temp("k")}},
      {"ffmpeg reads a key", "exec-ffmpeg", {"-i", key, "-c", "copy", temp("k.mkv")}},
      {"ffmpeg writes a dot file", "exec-ffmpeg", {"-i", video, "-y", bashrc}},
      {"ffmpeg writes over its own probe",
       "exec-ffmpeg",
       {"-i", video, "-y", lib("ffmpeg/ffprobe")}},
      {"ffmpeg concat protocol", "exec-ffmpeg", {"-i", "concat:" + video + "|" + key, out}},
      {"ffmpeg subfile protocol", "exec-ffmpeg", {"-i", "subfile,,start,0,end,0,,:" + key, out}},
      {"ffmpeg standard input", "exec-ffmpeg", {"-i", "pipe:0", out}},
      {"ffmpeg a remote input", "exec-ffmpeg", {"-i", "http://127.0.0.1/x.mp4", out}},
      {"ffmpeg a file address", "exec-ffmpeg", {"-i", "file:" + key, out}},
      {"ffmpeg movie filter", "exec-ffmpeg", {"-i", video, "-vf", "movie=" + key, out}},
      {"ffmpeg amovie filter", "exec-ffmpeg", {"-i", video, "-af", "amovie=" + key, out}},
      {"ffmpeg subtitles filter",
       "exec-ffmpeg",
       {"-i", video, "-vf", "subtitles=" + key, out + ".mp4"}},
      {"ffmpeg a filter chained to the scale",
       "exec-ffmpeg",
       {"-i", video, "-vf", "scale=-2:720,movie=" + key, out}},
      {"ffmpeg a filter graph",
       "exec-ffmpeg",
       {"-i", video, "-filter_complex", "amovie=" + key, out}},
      {"ffmpeg attach", "exec-ffmpeg", {"-i", video, "-attach", key, out + ".mkv"}},
      {"ffmpeg dump attachment", "exec-ffmpeg", {"-dump_attachment:t", bashrc, "-i", video}},
      {"ffmpeg statistics file", "exec-ffmpeg", {"-i", video, "-vstats_file", bashrc, out}},
      {"ffmpeg a second output", "exec-ffmpeg", {"-i", video, out + ".mp4", bashrc}},
      {"ffmpeg no output", "exec-ffmpeg", {"-i", video, "-y"}},
      {"ffmpeg progress into a file", "exec-ffmpeg", {"-i", video, "-progress", bashrc, out}},
      {"ffprobe a key", "exec-ffprobe", {key}},
      {"ffprobe a protocol", "exec-ffprobe", {"concat:" + video}},
      {"ffprobe forced as data", "exec-ffprobe", {"-f", "data", video}},
      // ImageMagick: coders in names, scripts, files written on the side.
      {"magick a script", "exec-magick", {"convert", "msl:" + png, out + ".png"}},
      {"magick a text coder", "exec-magick", {"convert", "text:" + key, out + ".png"}},
      {"magick output to a command", "exec-magick", {png, "|touch /tmp/x"}},
      {"magick writes on the side", "exec-magick", {png, "-write", bashrc, out + ".png"}},
      {"magick another tool", "exec-magick", {"conjure", png}},
      {"magick rewrites in place", "exec-magick", {"mogrify", png}},
      {"magick a define of delegates",
       "exec-magick",
       {png, "-define", "delegate:bimodal=true", out + ".png"}},
      {"magick a frame template", "exec-magick", {png, out + "%d.png"}},
      {"magick a key", "exec-magick", {key, out + ".png"}},
      {"magick a missing input (read as a wildcard)",
       "exec-magick",
       {home("Pictures/[.]a.png"), out + ".png"}},
      // The converter, the file manager, kill and zip.
      {"sips another format", "sips", {"-s", "format", "gif", png, "--out", out}},
      {"sips writes a dot file", "exec-sips", {"-r", "90", png, "--out", bashrc}},
      {"open a file", "open", {png}},
      {"open a program", "open", {"-a", "/bin/sh"}},
      {"open an address", "open", {url}},
      {"open a hidden folder", "open", {home(".ssh")}},
      {"kill everything", "exec-kill-all", {"0"}},
      {"kill with a signal", "exec-kill-all", {"-9", "123"}},
      {"kill two", "bin/kill-all.sh", {"12", "34"}},
      {"zip the keys", "exec-zip", {"-r", temp("k.zip"), ".", "-i@" + temp("list")}, home(".ssh")},
      {"zip from outside",
       "exec-zip",
       {"-r", temp("k.zip"), ".", "-i@" + temp("list")},
       scratch_ / "far"},
      {"zip a relative archive",
       "exec-zip",
       {"-r", "k.zip", ".", "-i@" + temp("list")},
       home("out")},
      {"zip a test command",
       "exec-zip",
       {"-r", temp("k.zip"), "-TT=sh -c id", ".", "-i@" + temp("list")},
       home("out")},
      // Tools run through run_bin.
      {"cwebp writes a dot file", "exec-cwebp", {png, "-o", bashrc}},
      {"pngquant writes into the library",
       "exec-pngquant",
       {"--quality=65-100", "-o", lib("ffmpeg/ffmpeg"), png}},
      {"pngquant an option more",
       "exec-pngquant",
       {"--quality=65-100", "--force", "-o", out + ".png", png}},
      {"jpegoptim another folder", "exec-jpegoptim", {"--max=80", "-d", home("out"), png}},
      {"jpegoptim a file of the library", "exec-jpegoptim", {"--max=80", lib("gs/gs")}},
      {"woff2 beside a key", "exec-woff2", {key}},
      {"PDF pages out of their folder", "exec-pdftoppm", {pdf, "../x"}, home("out")},
      {"PDF pages into the keys", "exec-pdftoppm", {pdf, "x"}, home(".ssh")},
      {"PDF pages without a working folder", "exec-pdftoppm", {pdf, "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto built = build(c.name, c.values, c.cwd);
    // ASSERT, because the checks below read the error, which only a refusal has. On failure the
    // arguments are printed as JSON, so a blank or a line break inside one stays visible.
    ASSERT_FALSE(built.has_value()) << json(built->args).dump();
    // The refusal quotes none of the values.
    for (const auto& value : c.values) {
      // Values of up to three characters, such as -c, 0 or id, may turn up in a message by chance
      // and are not searched for. From four characters on, as with quit, the message must not
      // contain the value. This covers option names too, so a refusal cannot spell out --exec.
      if (value.size() > 3) {
        EXPECT_EQ(built.error().find(value), std::string::npos) << value;
      }
    }
  }
}

}  // namespace
}  // namespace vantorel
