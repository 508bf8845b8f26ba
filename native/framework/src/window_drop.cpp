#include "window_drop.h"

namespace fw {
namespace {

// Long enough for the toolkit's drop to follow its leave, short enough that a page clears its
// drop overlay before anyone notices.
constexpr guint kLeaveDelayMs = 100;

GdkAtom uri_list_atom() {
  return gdk_atom_intern_static_string("text/uri-list");
}

// Only drags that carry files concern the page's drop events; dragged text or images do not.
bool offers_files(GdkDragContext* context) {
  for (auto* item = gdk_drag_context_list_targets(context); item; item = item->next) {
    if (GDK_POINTER_TO_ATOM(item->data) == uri_list_atom()) return true;
  }
  return false;
}

DragPoint point(gint x, gint y) {
  return {static_cast<double>(x), static_cast<double>(y)};
}

gboolean on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer data) {
  auto* self = static_cast<WindowDropTarget*>(data);
  if (offers_files(context)) self->motion(context, point(x, y));
  return FALSE;  // the view follows the drag as well
}

void on_leave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
  if (offers_files(context)) static_cast<WindowDropTarget*>(data)->leave();
}

gboolean on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  if (!offers_files(context)) return FALSE;
  static_cast<WindowDropTarget*>(data)->drop(context, point(x, y), time);
  // The view has already heard the drag leave (the toolkit's leave comes first) and gets no
  // drop to act on.
  return TRUE;
}

void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint, guint,
             gpointer data) {
  // The view asks for every type the source offers; only the file list is ours.
  if (gtk_selection_data_get_target(selection) != uri_list_atom()) return;
  const gint length = gtk_selection_data_get_length(selection);
  const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(selection));
  static_cast<WindowDropTarget*>(data)->data(
      length > 0 && bytes ? std::string_view(bytes, static_cast<std::size_t>(length))
                          : std::string_view());
}

}  // namespace

WindowDropTarget::WindowDropTarget(WebKitWebView* view, Sink sink)
    : view_(view), sink_(std::move(sink)), host_name_(g_get_host_name()) {
  handlers_.push_back(g_signal_connect(view_, "drag-motion", G_CALLBACK(on_motion), this));
  handlers_.push_back(g_signal_connect(view_, "drag-leave", G_CALLBACK(on_leave), this));
  handlers_.push_back(g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drop), this));
  handlers_.push_back(g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_data), this));
}

WindowDropTarget::~WindowDropTarget() {
  cancel_leave_timer();
  finish_drop(false);
  for (const auto id : handlers_) {
    if (g_signal_handler_is_connected(view_, id)) g_signal_handler_disconnect(view_, id);
  }
}

void WindowDropTarget::motion(GdkDragContext* context, DragPoint at) {
  // A drop whose list never came is given up once another drag arrives.
  if (dropping_ && dropping_.get() != context) finish_drop(false);
  cancel_leave_timer();
  send(tracker_.motion(at));
}

void WindowDropTarget::leave() {
  tracker_.leave();
  if (tracker_.leave_armed()) arm_leave_timer();
}

void WindowDropTarget::drop(GdkDragContext* context, DragPoint at, guint time) {
  cancel_leave_timer();
  finish_drop(false);
  dropping_ = retain(context);
  dropping_time_ = time;
  if (send(tracker_.drop(at))) finish_drop(true);
}

void WindowDropTarget::data(std::string_view uri_list) {
  if (send(tracker_.data(paths_from_uri_list(uri_list, host_name_)))) finish_drop(true);
}

bool WindowDropTarget::send(const DragMessages& messages) {
  bool dropped = false;
  for (const auto& message : messages) {
    dropped = dropped || message.event == kDragDropEvent;
    sink_(message);
  }
  return dropped;
}

void WindowDropTarget::finish_drop(bool success) {
  if (!dropping_) return;
  gtk_drag_finish(dropping_.get(), success, FALSE, dropping_time_);
  dropping_.reset();
}

void WindowDropTarget::arm_leave_timer() {
  cancel_leave_timer();
  leave_timer_ = g_timeout_add(
      kLeaveDelayMs,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<WindowDropTarget*>(data);
        self->leave_timer_ = 0;
        self->send(self->tracker_.leave_elapsed());
        return G_SOURCE_REMOVE;
      },
      this);
}

void WindowDropTarget::cancel_leave_timer() {
  if (leave_timer_ != 0) g_source_remove(leave_timer_);
  leave_timer_ = 0;
}

}  // namespace fw
