// A file manager on the session bus for tests: owns org.freedesktop.FileManager1 and answers
// ShowItems, ShowFolders and ShowItemProperties.
//   fake_file_manager --record FILE     appends each call as one line: METHOD URI URI...
//   fake_file_manager --fail MESSAGE    answers every call with the error Failed: MESSAGE
// Prints "ready" once the name is owned; exits when it loses the name or gets SIGTERM.
#include <gio/gio.h>
#include <glib-unix.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "fw/gobject.h"

namespace {

// Serves a small D-Bus object whose one handler either logs a call or refuses it, as chosen on the
// command line. main fills one State on its stack and passes its address to the bus callbacks, so
// it must outlive the main loop. GLib runs on_bus before it requests the name, so the object is
// already registered when on_name reports readiness. SIGTERM and a lost name both end the loop.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItemProperties"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>)";

struct State {
  fw::GMainLoopPtr loop;
  std::string record;
  std::string failure;
  bool failing = false;
};

// GDBus checks the method name and argument types against the introspection data first, so the
// three methods can share this handler and one unpacking format.
void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (state->failing) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                               state->failure.c_str());
    return;
  }
  std::string line = method;
  GVariantIter* uris = nullptr;
  const char* startup = nullptr;
  // The iterator is newly allocated and must be freed; the & strings point into parameters and
  // must not be. The startup string is not recorded.
  g_variant_get(parameters, "(as&s)", &uris, &startup);
  const char* uri = nullptr;
  while (g_variant_iter_next(uris, "&s", &uri)) line += std::string(" ") + uri;
  g_variant_iter_free(uris);
  if (FILE* out = std::fopen(state->record.c_str(), "a")) {
    std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
  }
  // Replying after the file is closed lets a caller read its line as soon as the reply arrives.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void on_bus(GDBusConnection* connection, const char*, gpointer data) {
  static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1",
                                    node->interfaces[0], &vtable, data, nullptr, nullptr);
  // The registration holds its own reference to the interface description.
  g_dbus_node_info_unref(node);
}

void on_name(GDBusConnection*, const char*, gpointer) {
  std::puts("ready");
  // Piped stdout is block-buffered, so without the flush a waiting parent would not see the line.
  std::fflush(stdout);
}

// Also runs when no bus connection can be made.
void on_lost(GDBusConnection*, const char*, gpointer data) {
  std::fputs("fake_file_manager: lost the name\n", stderr);
  g_main_loop_quit(static_cast<State*>(data)->loop.get());
}

gboolean quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  State state;
  if (argc == 3 && std::string_view(argv[1]) == "--record") {
    state.record = argv[2];
  } else if (argc == 3 && std::string_view(argv[1]) == "--fail") {
    state.failing = true;
    state.failure = argv[2];
  } else {
    std::fputs("usage: fake_file_manager --record FILE | --fail MESSAGE\n", stderr);
    return 2;
  }
  state.loop.reset(g_main_loop_new(nullptr, FALSE));
  g_unix_signal_add(SIGTERM, quit, state.loop.get());
  const guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.FileManager1",
                                     G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_bus, on_name, on_lost,
                                     &state, nullptr);
  g_main_loop_run(state.loop.get());
  g_bus_unown_name(owner);
  return 0;
}
