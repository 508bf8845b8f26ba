// The smallest WebKitGTK program comparable to ours: one hidden window whose view loads a tiny
// page (with one module script) over a custom scheme. It prints one line when the load has
// finished, so benchmarks can set our start-up beside what WebKitGTK itself costs.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

#include "fw/gobject.h"

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>minimal</title></head>"
    "<body><div id=\"root\"></div><script type=\"module\" src=\"/main.js\"></script></body></html>";
constexpr const char* kScript = "document.body.dataset.ready = '1';\n";

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const bool script = path != nullptr && std::strcmp(path, "/main.js") == 0;
  const char* body = script ? kScript : kPage;
  auto stream = fw::adopt(g_memory_input_stream_new_from_data(body, -1, nullptr));
  auto response = fw::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(std::strlen(body))));
  webkit_uri_scheme_response_set_content_type(response.get(),
                                              script ? "text/javascript" : "text/html");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", "script-src 'self'");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::printf("minimal: load finished %s\n", webkit_web_view_get_uri(view));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  auto context = fw::adopt(webkit_web_context_new());
  webkit_web_context_register_uri_scheme(context.get(), "bench", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context.get()), "bench");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 290, 600);
  // Both widgets belong to the window from here on; destroying it releases them.
  GtkWidget* view = webkit_web_view_new_with_context(context.get());
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Hidden like the program's tray window, whose load the benchmark compares with this one.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");

  gtk_main();
  return 0;
}
