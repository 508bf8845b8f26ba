#pragma once
// Files dragged onto a window's web view, with their real paths: the page's own drop event only
// sees anonymous file objects. The handlers run before the view's own and let the view follow
// the drag too (pages still get their DOM drag events), but a drop of files is taken here: left
// to the view, a drop that no page script stops replaces the application's page with the
// dropped file.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "drag_tracker.h"
#include "fw/gobject.h"

namespace fw {

class WindowDropTarget {
 public:
  using Sink = std::function<void(const DragMessage&)>;

  WindowDropTarget(WebKitWebView* view, Sink sink);
  ~WindowDropTarget();
  WindowDropTarget(const WindowDropTarget&) = delete;
  WindowDropTarget& operator=(const WindowDropTarget&) = delete;

  // The toolkit's drag signals, for files only.
  void motion(GdkDragContext* context, DragPoint at);
  void leave();
  void drop(GdkDragContext* context, DragPoint at, guint time);
  void data(std::string_view uri_list);

 private:
  // Hands the messages to the page; true when one of them was the drop.
  bool send(const DragMessages& messages);
  void arm_leave_timer();
  void cancel_leave_timer();
  // Tells the drag's source the drop is over.
  void finish_drop(bool success);

  WebKitWebView* view_;
  Sink sink_;
  DragTracker tracker_;
  std::string host_name_;
  guint leave_timer_ = 0;
  // A drop taken before its file list came: finished once the list is there.
  GObjectPtr<GdkDragContext> dropping_;
  guint dropping_time_ = 0;
  std::vector<gulong> handlers_;
};

}  // namespace fw
