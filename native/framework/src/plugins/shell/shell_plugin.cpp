// The shell plugin's commands. Every command runs on the main thread; children are started by
// the application's process runner and driven by the main loop (fw/process.h), so no window
// waits while a program runs and no worker thread is held for a child's whole life.
#include "fw/plugins/shell_plugin.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <limits>
#include <map>

#include "fw/app.h"
#include "fw/args.h"
#include "fw/argument_file.h"
#include "fw/event_bus.h"
#include "fw/gobject.h"
#include "fw/guard.h"
#include "fw/log.h"
#include "fw/process.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using process::Child;
using process::ChildHandlers;
using process::ExitStatus;
using process::PieceSplitter;
using process::Stream;

constexpr const char* kTarget = "fw::shell";
// How many ended children `kill` still recognises, so a kill racing the end does nothing.
constexpr std::size_t kRememberedEnds = 256;

// How a child ended; `stopped` says when we ended it (its time limit, a cancel).
json exit_json(const ExitStatus& status) {
  const auto code = status.code();
  const auto signal = status.signal();
  const char* stopped = process::stop_name(status.stopped);
  return {{"code", code ? json(*code) : json(nullptr)},
          {"signal", signal ? json(*signal) : json(nullptr)},
          {"stopped", stopped ? json(stopped) : json(nullptr)}};
}

// Byte offset of the first invalid UTF-8 sequence, if any.
std::optional<std::size_t> invalid_utf8_at(std::string_view text) {
  const gchar* end = nullptr;
  if (g_utf8_validate_len(text.data(), text.size(), &end)) return std::nullopt;
  return static_cast<std::size_t>(end - text.data());
}

// The page's options of execute and spawn: a working folder (the command's rule decides
// whether it takes one and where), the page's id of the run (to cancel it), and nothing that
// reaches into the child's environment.
struct RunOptions {
  std::optional<std::string> cwd;
  std::string run_id;
};

Result<RunOptions> parse_options(const Args& args) {
  RunOptions options;
  const auto given = FW_TRY(args.get_or<json>("options", json::object()));
  if (!given.is_object()) return fail(args.mismatch("options", given, "a map"));

  if (auto env = given.find("env"); env != given.end() && !env->is_null()) {
    // An environment chosen by a page (LD_PRELOAD, PATH, ...) would decide what the program
    // loads and runs; children get this program's environment, unchanged.
    if (!env->is_object() || !env->empty()) {
      return fail(args.invalid("options", "a program's environment cannot be set"));
    }
  }
  if (auto encoding = given.find("encoding"); encoding != given.end() && !encoding->is_null()) {
    std::string name = encoding->is_string() ? encoding->get<std::string>() : std::string();
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name != "utf-8" && name != "utf8") {
      return fail(args.invalid("options", "the only output encoding is utf-8"));
    }
  }
  if (auto cwd = given.find("cwd"); cwd != given.end() && !cwd->is_null()) {
    if (!cwd->is_string()) return fail(args.invalid("options", "the working folder is no text"));
    options.cwd = cwd->get<std::string>();
  }
  if (auto id = given.find("runId"); id != given.end() && !id->is_null()) {
    if (!id->is_string() || id->get_ref<const std::string&>().empty()) {
      return fail(args.invalid("options", "the run id must be a text"));
    }
    options.run_id = id->get<std::string>();
  }
  return options;
}

// The page's values for the program, each one argument: absent or null for none.
Result<json> values_of(const Args& args) {
  const auto values = FW_TRY(args.optional<std::vector<std::string>>("args"));
  return values ? json(*values) : json();
}

Result<int> pid_argument(const Args& args) {
  const auto pid = FW_TRY(args.get<int>("pid"));
  if (pid <= 0) return fail(args.mismatch("pid", pid, "a process id"));
  return pid;
}

bool valid_channel(const std::string& channel) {
  return !channel.empty() && channel.size() <= 64 &&
         std::ranges::all_of(channel, [](unsigned char c) {
           return g_ascii_isalnum(static_cast<gchar>(c)) || c == '-' || c == '_';
         });
}

// Text or a list of byte values.
Result<std::string> input_bytes(const Args& args) {
  const auto buffer = FW_TRY(args.get<json>("buffer"));
  if (buffer.is_string()) return buffer.get<std::string>();
  const auto wrong = fail(args.mismatch("buffer", buffer, "a text or a list of bytes"));
  if (!buffer.is_array()) return wrong;
  std::string bytes;
  bytes.reserve(buffer.size());
  for (const auto& value : buffer) {
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
        value.get<std::int64_t>() > 255) {
      return wrong;
    }
    bytes.push_back(static_cast<char>(value.get<int>()));
  }
  return bytes;
}

// A tool runs with this program's environment, but finds its helpers only in the system's
// folders. Its secret arguments wait in their file (`secrets`) until the run has ended.
struct ToolRun {
  process::Spec spec;
  std::shared_ptr<ArgumentFile> secrets;
};

Result<ToolRun> tool_run(ProgramCall program, const fs::path& temp) {
  std::shared_ptr<ArgumentFile> secrets = FW_TRY(move_secrets_to_file(program, temp));
  process::Spec spec(std::move(program.program), std::move(program.args));
  spec.cwd = std::move(program.cwd);
  spec.environment = {"PATH=" + std::string(kToolSearchPath)};
  return ToolRun{std::move(spec), std::move(secrets)};
}

void open_with_default_handler(const std::string& address, std::function<void(Status)> done) {
  auto* pending = new std::function<void(Status)>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      address.c_str(), nullptr, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(Status)>> finish(
            static_cast<std::function<void(Status)>*>(data));
        GError* raw = nullptr;
        const bool opened = g_app_info_launch_default_for_uri_finish(result, &raw);
        GErrorPtr error(raw);
        run_guarded("Opening an address", [&] {
          if (opened) {
            (*finish)({});
          } else {
            (*finish)(fail(std::string("cannot open the address: ") +
                           (error ? error->message : "no handler")));
          }
        });
      },
      pending);
}

}  // namespace

struct ShellPlugin::State {
  struct Spawned {
    std::string name;
    std::string channel;
    std::string owner;  // the window that spawned it: the only one that may end it or write to it
    std::unique_ptr<Child> child;
    std::shared_ptr<ArgumentFile> secrets;
    PieceSplitter out;
    PieceSplitter err;
  };

  ~State() {
    // Children of ours that go now give their slots back: nothing queued may start for us.
    if (own_runner) own_runner->stop();
  }

  ShellSettings settings;
  EventBus* events = nullptr;
  Folders folders;
  ShellPlugin::Reach reach;
  process::Runner* runner = nullptr;
  std::unique_ptr<process::Runner> own_runner;
  std::map<int, std::unique_ptr<Spawned>> spawned;
  std::deque<int> ended;

  Status execute(Call& call);
  Status spawn(Call& call);
  Result<json> kill(const Call& call);
  Status stdin_write(Call& call);
  Status open(Call& call);

  Result<ProgramCall> program_call(const Call& call, const Args& args, std::string_view name,
                                   const RunOptions& options);

  void emit(const Spawned& spawned, std::string_view kind, json data);
  void emit_piece(const Spawned& spawned, Stream stream, const std::string& piece);
  void remember_end(int pid);
  bool recently_ended(int pid) const { return std::ranges::find(ended, pid) != ended.end(); }
};

ShellPlugin::ShellPlugin(ShellSettings settings) : state_(std::make_unique<State>()) {
  state_->settings = std::move(settings);
  if (!state_->settings.open_address) state_->settings.open_address = open_with_default_handler;
  // Children are driven by the main loop: every command runs there and none waits.
  auto& state = *state_;
  commands_.add_later("execute", [&state](Call& call) { return state.execute(call); })
      .add_later("spawn", [&state](Call& call) { return state.spawn(call); })
      .add("kill", Thread::Main, [&state](const Call& call) { return state.kill(call); })
      .add_later("stdin_write", [&state](Call& call) { return state.stdin_write(call); })
      .add_later("open", [&state](Call& call) { return state.open(call); });
}

ShellPlugin::~ShellPlugin() = default;

Status ShellPlugin::setup(App& app) {
  attach(
      app.events(), app.folders(),
      [&app](const std::string& label) { return app.tool_reach(label); }, &app.processes());
  return {};
}

void ShellPlugin::attach(EventBus& events, Folders folders, Reach reach, process::Runner* runner) {
  state_->events = &events;
  state_->folders = std::move(folders);
  state_->reach = std::move(reach);
  if (runner == nullptr) {
    state_->own_runner = std::make_unique<process::Runner>();
    runner = state_->own_runner.get();
  }
  state_->runner = runner;
}

Result<ProgramCall> ShellPlugin::State::program_call(const Call& call, const Args& args,
                                                     std::string_view name,
                                                     const RunOptions& options) {
  const ToolPathDecider decide = reach ? reach(call.window_label()) : ToolPathDecider();
  auto program =
      build_program_call(call.scope(), name, FW_TRY(values_of(args)), options.cwd, folders, decide);
  if (!program) {
    // The window and the rule's words only: the values are the user's paths.
    log::warn(kTarget, fmt::format("refused a start for window `{}`: {}", call.window_label(),
                                   program.error()));
  }
  return program;
}

Status ShellPlugin::State::execute(Call& call) {
  const Args args(call);
  auto name = FW_TRY(args.get<std::string>("program"));
  auto options = FW_TRY(parse_options(args));
  auto run = FW_TRY(tool_run(FW_TRY(program_call(call, args, name, options)), folders.temp));
  process::RunTag tag{call.window_label(), std::move(options.run_id)};
  auto answer = std::make_shared<Call>(std::move(call));
  runner->run_to_end(
      std::move(run.spec),
      [answer, name, secrets = std::move(run.secrets)](Result<process::Finished> finished) mutable {
        // Read when the program started: gone before anyone hears of the end.
        secrets.reset();
        if (!finished) {
          answer->reject(fmt::format("failed to start `{}`: {}", name, finished.error()));
          return;
        }
        log::debug(kTarget, fmt::format("`{}` ended", name));
        for (auto [text, stream] : {std::pair{&finished->out, "standard output"},
                                    std::pair{&finished->err, "error output"}}) {
          if (auto bad = invalid_utf8_at(*text)) {
            answer->reject(
                fmt::format("invalid utf-8 in the {} of `{}` at byte {}", stream, name, *bad));
            return;
          }
        }
        json result = exit_json(finished->status);
        result["stdout"] = std::move(finished->out);
        result["stderr"] = std::move(finished->err);
        answer->resolve(std::move(result));
      },
      std::move(tag));
  return {};
}

// Answers with the child's id once it runs: a tool run may first wait for its turn.
Status ShellPlugin::State::spawn(Call& call) {
  const Args args(call);
  auto name = FW_TRY(args.get<std::string>("program"));
  auto channel = FW_TRY(args.get<std::string>("onEvent"));
  if (!valid_channel(channel)) {
    return fail(args.mismatch("onEvent", channel, "a channel id of letters, digits, '-' and '_'"));
  }
  auto options = FW_TRY(parse_options(args));
  auto run = FW_TRY(tool_run(FW_TRY(program_call(call, args, name, options)), folders.temp));
  auto& spec = run.spec;

  auto record = std::make_shared<std::unique_ptr<Spawned>>(std::make_unique<Spawned>());
  Spawned* raw = record->get();
  raw->name = name;
  raw->secrets = std::move(run.secrets);
  raw->channel = std::move(channel);
  raw->owner = call.window_label();
  ChildHandlers handlers;
  handlers.on_output = [this, raw](Stream stream, std::string_view bytes) {
    auto& splitter = stream == Stream::Stdout ? raw->out : raw->err;
    for (const auto& piece : splitter.push(bytes)) emit_piece(*raw, stream, piece);
  };
  handlers.on_exit = [this, raw](ExitStatus status) {
    raw->secrets.reset();
    for (auto stream : {Stream::Stdout, Stream::Stderr}) {
      auto rest = (stream == Stream::Stdout ? raw->out : raw->err).finish();
      if (!rest.empty()) emit_piece(*raw, stream, rest);
    }
    log::debug(kTarget, fmt::format("`{}` (process {}) ended", raw->name, raw->child->pid()));
    emit(*raw, "terminated", exit_json(status));
    const int pid = raw->child->pid();
    remember_end(pid);
    spawned.erase(pid);
  };
  spec.input = process::Input::Pipe;
  process::RunTag tag{call.window_label(), std::move(options.run_id)};
  auto answer = std::make_shared<Call>(std::move(call));
  runner->spawn(
      std::move(spec), std::move(handlers),
      [this, answer, record, name](Result<std::unique_ptr<Child>> child) {
        if (!child) {
          answer->reject(fmt::format("failed to start `{}`: {}", name, child.error()));
          return;
        }
        const int pid = (*child)->pid();
        (*record)->child = std::move(*child);
        log::debug(kTarget, fmt::format("spawned `{}` as process {}", name, pid));
        // A pid that ended earlier and came back for this child is no longer "ended".
        std::erase(ended, pid);
        spawned[pid] = std::move(*record);
        answer->resolve(pid);
      },
      std::move(tag));
  return {};
}

Result<json> ShellPlugin::State::kill(const Call& call) {
  const auto pid = FW_TRY(pid_argument(Args(call)));
  if (auto found = spawned.find(pid); found != spawned.end()) {
    if (found->second->owner != call.window_label()) {
      return fail(fmt::format("refused to end process {}: another window started it", pid));
    }
    FW_TRY(found->second->child->kill());
    return nullptr;
  }
  // Ending a child of ours that has just ended does nothing.
  if (recently_ended(pid)) return nullptr;
  return fail(fmt::format("refused to end process {}: it was not started by spawn", pid));
}

Status ShellPlugin::State::stdin_write(Call& call) {
  const Args args(call);
  const auto pid = FW_TRY(pid_argument(args));
  auto bytes = FW_TRY(input_bytes(args));
  auto found = spawned.find(pid);
  if (found == spawned.end()) {
    return fail(
        recently_ended(pid)
            ? fmt::format("cannot write to process {}: it has ended", pid)
            : fmt::format("refused to write to process {}: it was not started by spawn", pid));
  }
  if (found->second->owner != call.window_label()) {
    return fail(fmt::format("refused to write to process {}: another window started it", pid));
  }
  auto answer = std::make_shared<Call>(std::move(call));
  found->second->child->write_input(std::move(bytes),
                                    [answer](Status written) { answer->settle(written); });
  return {};
}

Status ShellPlugin::State::open(Call& call) {
  const Args args(call);
  if (args.present("with")) {
    return fail(args.invalid("with", "addresses open only with the default handler"));
  }
  const auto address = FW_TRY(args.get<std::string>("path"));
  if (!open_address_allowed(address)) {
    return fail(
        "refused to open the address: only mailto:, tel:, http and https addresses are opened");
  }
  auto answer = std::make_shared<Call>(std::move(call));
  settings.open_address(address, [answer](Status opened) { answer->settle(opened); });
  return {};
}

void ShellPlugin::State::emit(const Spawned& child, std::string_view kind, json data) {
  if (events == nullptr) return;
  events->emit(std::string(kShellChildEventPrefix) + child.channel,
               {{"channel", child.channel}, {"kind", kind}, {"data", std::move(data)}});
}

void ShellPlugin::State::emit_piece(const Spawned& child, Stream stream, const std::string& piece) {
  if (auto bad = invalid_utf8_at(piece)) {
    emit(child, "error",
         fmt::format("invalid utf-8 in the {} at byte {} of a piece",
                     stream == Stream::Stdout ? "standard output" : "error output", *bad));
    return;
  }
  emit(child, stream == Stream::Stdout ? "stdout" : "stderr", piece);
}

void ShellPlugin::State::remember_end(int pid) {
  ended.push_back(pid);
  while (ended.size() > kRememberedEnds) ended.pop_front();
}

}  // namespace fw
