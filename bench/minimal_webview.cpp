// The smallest WebKitGTK program comparable to ours, as the baseline of the benchmarks. Each of
// its windows holds one view loading a tiny page (with one module script) over a custom scheme;
// every view after the first is related to the first, so all pages share one web process as
// the program's windows do. It prints one line per finished load and one once all have loaded.
//
//   minimal_webview [--hidden N] [--shown WxH]... [--echo WARMUP CALLS]
//
// Without arguments: one hidden window (like the program's tray window). --echo makes the first
// window's page call a script message handler with reply WARMUP + CALLS times, one call after
// another; the handler answers what the program's bridge answers for get_system_architecture.
// The arrival time of every call goes to FW_CALL_TIMES_FILE, as in the program's test builds.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fw/gobject.h"

namespace {

constexpr const char* kPageHead =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>minimal</title></head>"
    "<body><div id=\"root\"></div><script type=\"module\" src=\"/";
constexpr const char* kPageTail = "\"></script></body></html>";
constexpr const char* kMainScript = "document.body.dataset.ready = '1';\n";
// The same message the program's bridge posts for a call without arguments.
constexpr const char* kEchoScript = R"JS(const params = new URLSearchParams(location.search);
const warmup = Number(params.get('warmup'));
const calls = Number(params.get('calls'));
const handler = window.webkit.messageHandlers.echo;
const token = '0123456789abcdef0123456789abcdef';
const call = async () => {
  const text = await handler.postMessage(
    JSON.stringify({ token, cmd: 'get_system_architecture', args: {} }),
  );
  const reply = JSON.parse(text);
  if (!reply || reply.ok !== 'x86_64') throw new Error('unexpected answer ' + JSON.stringify(reply));
  return reply.ok;
};
(async () => {
  for (let i = 0; i < warmup; i++) await call();
  const started = performance.now();
  for (let i = 0; i < calls; i++) await call();
  return { ms: performance.now() - started, calls };
})().then(
  (result) => window.webkit.messageHandlers.done.postMessage(result),
  (error) => window.webkit.messageHandlers.done.postMessage({ error: String(error) }),
);
document.body.dataset.ready = '1';
)JS";
constexpr const char* kEchoAnswer = "{\"ok\":\"x86_64\"}";

struct Options {
  int hidden = 0;
  std::vector<std::pair<int, int>> shown;
  int warmup = -1;  // no echo page
  int calls = 0;
};

struct State {
  int windows = 0;
  int loaded = 0;
  FILE* times = nullptr;
};

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string_view name = path ? path : "";
  std::string body;
  const char* type = "text/javascript";
  if (name == "/main.js") {
    body = kMainScript;
  } else if (name == "/echo.js") {
    body = kEchoScript;
  } else {
    body = std::string(kPageHead) + (name == "/echo.html" ? "echo.js" : "main.js") + kPageTail;
    type = "text/html";
  }
  auto bytes = g_bytes_new(body.data(), body.size());
  auto stream = fw::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto response =
      fw::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_content_type(response.get(), type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", "script-src 'self'");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* state = static_cast<State*>(data);
  std::printf("minimal: load finished %s\n", webkit_web_view_get_uri(view));
  if (++state->loaded == state->windows) std::printf("minimal: %d windows loaded\n", state->loaded);
  std::fflush(stdout);
}

gboolean on_echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                 gpointer data) {
  auto* state = static_cast<State*>(data);
  if (state->times) {
    std::fprintf(state->times, "%" G_GINT64_FORMAT "\n", g_get_monotonic_time());
    std::fflush(state->times);
  }
  // Read the message as the program reads its bridge's, and answer with JSON text as it does.
  fw::GCharPtr text(jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr);
  auto answer = fw::adopt(jsc_value_new_string(jsc_value_get_context(message), kEchoAnswer));
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
}

gboolean on_done(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply*,
                 gpointer) {
  fw::GCharPtr text(jsc_value_to_json(message, 0));
  std::printf("minimal: echo done %s\n", text ? text.get() : "null");
  std::fflush(stdout);
  return FALSE;  // the page waits for no answer
}

bool number(const char* text, int& value) {
  const auto* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, value);
  return error == std::errc() && rest == end && value >= 0;
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--hidden" && i + 1 < argc) {
      if (!number(argv[++i], options.hidden)) return false;
    } else if (arg == "--shown" && i + 1 < argc) {
      int width = 0;
      int height = 0;
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        return false;
      }
      options.shown.emplace_back(width, height);
    } else if (arg == "--echo" && i + 2 < argc) {
      if (!number(argv[i + 1], options.warmup) || !number(argv[i + 2], options.calls)) {
        return false;
      }
      i += 2;
    } else {
      return false;
    }
  }
  if (options.hidden == 0 && options.shown.empty()) options.hidden = 1;
  return true;
}

GtkWidget* add_window(WebKitWebContext* context, WebKitWebView* related,
                      WebKitUserContentManager* manager, State& state) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 290, 600);
  // The view belongs to the window from here on; destroying the window releases it.
  GtkWidget* view = related ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                      "user-content-manager", manager, nullptr))
                            : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                      "user-content-manager", manager, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  ++state.windows;
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--hidden N] [--shown WxH]... [--echo WARMUP CALLS]\n",
                 argv[0]);
    return 2;
  }
  State state;
  if (const char* path = g_getenv("FW_CALL_TIMES_FILE"); path && options.warmup >= 0) {
    state.times = std::fopen(path, "a");
  }

  auto context = fw::adopt(webkit_web_context_new());
  webkit_web_context_register_uri_scheme(context.get(), "bench", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context.get()), "bench");

  // Shown windows first, so the echo page (the first window) is one the user would see.
  std::vector<std::pair<GtkWidget*, WebKitWebView*>> windows;
  const int total = options.hidden + static_cast<int>(options.shown.size());
  for (int i = 0; i < total; ++i) {
    auto manager = fw::adopt(webkit_user_content_manager_new());
    if (i == 0 && options.warmup >= 0) {
      webkit_user_content_manager_register_script_message_handler_with_reply(manager.get(), "echo",
                                                                             nullptr);
      g_signal_connect(manager.get(), "script-message-with-reply-received::echo",
                       G_CALLBACK(on_echo), &state);
      webkit_user_content_manager_register_script_message_handler_with_reply(manager.get(), "done",
                                                                             nullptr);
      g_signal_connect(manager.get(), "script-message-with-reply-received::done",
                       G_CALLBACK(on_done), nullptr);
    }
    WebKitWebView* first = windows.empty() ? nullptr : windows.front().second;
    GtkWidget* window = add_window(context.get(), first, manager.get(), state);
    auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
    if (i < static_cast<int>(options.shown.size())) {
      const auto [width, height] = options.shown[static_cast<std::size_t>(i)];
      gtk_window_set_default_size(GTK_WINDOW(window), width, height);
      gtk_widget_show(window);
    }
    windows.emplace_back(window, view);
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const std::string uri =
        i == 0 && options.warmup >= 0
            ? "bench://localhost/echo.html?warmup=" + std::to_string(options.warmup) +
                  "&calls=" + std::to_string(options.calls)
            : "bench://localhost/index.html";
    webkit_web_view_load_uri(windows[i].second, uri.c_str());
  }

  gtk_main();
  if (state.times) std::fclose(state.times);
  return 0;
}
