// ask, confirm and message: a GtkMessageDialog modal to the calling window.
#include <fmt/format.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "dialog_internal.h"
#include "fw/app.h"
#include "fw/args.h"

namespace fw::dialog {
namespace {

// Owned by the "response" handler's closure: show_message allocates it, and the closure's release
// function answers if needed and deletes it.
struct Pending {
  Call call;
  bool has_choice;  // ask and confirm answer true or false; message answers nothing
};

void answer(Pending& pending, bool accepted) {
  if (pending.has_choice) {
    pending.call.resolve(accepted);
  } else {
    pending.call.resolve(nullptr);
  }
}

constexpr auto kFlags =
    static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

// Any kind it does not know becomes info; parse_message has already refused those, so only "info"
// itself takes that path.
GtkMessageType message_type(std::string_view kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

struct Buttons {
  const char* ok;
  const char* cancel;  // null: a single button
};

struct MessageRequest {
  std::string text;
  std::string title;
  std::string kind = "info";
  std::optional<std::string> ok_label;
  std::optional<std::string> cancel_label;
};

// The kind is checked here because message_type would quietly show a misspelt one as info.
Result<MessageRequest> parse_message(const Args& args) {
  auto r = FW_TRY(args.read(
      field("message", &MessageRequest::text), field_or_default("title", &MessageRequest::title),
      field_or_default("kind", &MessageRequest::kind), field("okLabel", &MessageRequest::ok_label),
      field("cancelLabel", &MessageRequest::cancel_label)));
  if (r.kind != "info" && r.kind != "warning" && r.kind != "error") {
    return fail(args.invalid("kind", fmt::format("`{}` is none of info, warning, error", r.kind)));
  }
  return r;
}

// The underscore marks the letter used with Alt, so "_Yes" is pressed by Alt+Y. Labels given by
// the page are read the same way.
Buttons default_buttons(std::string_view command) {
  if (command == "ask") return {"_Yes", "_No"};
  if (command == "confirm") return {"_OK", "_Cancel"};
  return {"_OK", nullptr};
}

}  // namespace

// Parsing is the one step that can fail, and it runs before the call is moved, so a failed call
// can still be answered by the caller.
Status show_message(App& app, Call& call) {
  const auto command = call.name();
  const auto r = FW_TRY(parse_message(Args(call)));
  auto* parent = parent_window(app, call);
  // With a title it heads the box and the message follows it; without, the message heads it.
  const auto& primary = r.title.empty() ? r.text : r.title;
  // The "%s" keeps a percent sign in the page's text from being read as a format. No stock buttons
  // are asked for, since the labelled ones are added below.
  auto* dialog = gtk_message_dialog_new(parent, kFlags, message_type(r.kind), GTK_BUTTONS_NONE,
                                        "%s", primary.c_str());
  if (!r.title.empty()) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", r.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), r.title.c_str());
  }
  const auto buttons = default_buttons(command);
  if (buttons.cancel) {
    gtk_dialog_add_button(GTK_DIALOG(dialog),
                          r.cancel_label ? r.cancel_label->c_str() : buttons.cancel,
                          GTK_RESPONSE_CANCEL);
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), r.ok_label ? r.ok_label->c_str() : buttons.ok,
                        GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  const bool has_choice = command != "message";
  // From here the Pending holds the call, so `call` must not be used below.
  auto* pending = new Pending{std::move(call), has_choice};
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
        // Closing the box or pressing Escape gives another response than OK and so counts as
        // false.
        answer(*static_cast<Pending*>(data), response == GTK_RESPONSE_OK);
        // Comes after the answer, so that the release function finds the call answered. Destroying
        // the box drops this handler, and its Pending goes with the closure.
        gtk_widget_destroy(GTK_WIDGET(self));
      }),
      pending,
      +[](gpointer data, GClosure*) {
        // Also reached when the box went with its parent window before anyone chose.
        auto* done = static_cast<Pending*>(data);
        if (!done->call.answered()) answer(*done, false);
        delete done;
      },
      GConnectFlags{});
  // Returns at once without waiting for a choice; the handlers above answer later from the main
  // loop.
  gtk_widget_show(dialog);
  return {};
}

}  // namespace fw::dialog
