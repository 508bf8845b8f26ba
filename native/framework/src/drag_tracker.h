#pragma once
// What a page hears of files dragged over its window, decided from the raw toolkit sequence.
// The toolkit reports a drag's leave before its drop and hands over the dragged paths only some
// time after the drag entered, so the page's events cannot simply mirror its signals: this
// keeps the pure part of that translation, free of any toolkit type, so it can be tested alone.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

inline constexpr const char* kDragEnterEvent = "fw://drag-enter";
inline constexpr const char* kDragOverEvent = "fw://drag-over";
inline constexpr const char* kDragDropEvent = "fw://drag-drop";
inline constexpr const char* kDragLeaveEvent = "fw://drag-leave";

// The local file paths of a text/uri-list (RFC 2483): one address per line, comment lines
// ("#") and blank lines skipped. file: addresses of this machine are decoded to paths; any
// other address, or one that does not decode, is left out.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list,
                                             std::string_view own_host_name);

struct DragPoint {
  double x = 0;
  double y = 0;
  bool operator==(const DragPoint&) const = default;
};

struct DragMessage {
  std::string event;
  nlohmann::json payload;
};
using DragMessages = std::vector<DragMessage>;

// One window's drags. The page hears "enter" once the paths are known, "over" as the pointer
// moves, then either "drop" or "leave", never both and never a leave after a drop: the toolkit's
// leave only arms a delayed one (`leave_armed`) that a drop or a return of the pointer cancels,
// and that the owner fires through `leave_elapsed` once the delay has passed.
class DragTracker {
 public:
  DragMessages motion(DragPoint at);
  // The dragged file list arrived (the toolkit may hand it over more than once per drag).
  DragMessages data(std::vector<std::string> paths);
  void leave();
  DragMessages drop(DragPoint at);
  DragMessages leave_elapsed();
  bool leave_armed() const { return leave_armed_; }

 private:
  enum class Phase {
    Idle,
    AwaitingData,  // the pointer is over the window; the paths are not known yet
    Entered,       // the page heard "enter"
    DropAwaitingData,
  };
  DragMessages enter_message() const;
  DragMessages drop_message() const;
  void reset();

  Phase phase_ = Phase::Idle;
  bool leave_armed_ = false;
  DragPoint position_;
  std::vector<std::string> paths_;
};

}  // namespace fw
