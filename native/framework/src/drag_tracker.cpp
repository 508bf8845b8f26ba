#include "drag_tracker.h"

#include <glib.h>

#include "fw/gobject.h"

namespace fw {
namespace {

nlohmann::json position_json(DragPoint at) {
  return {{"x", at.x}, {"y", at.y}};
}

std::string_view trim(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::vector<std::string> paths_from_uri_list(std::string_view uri_list,
                                             std::string_view own_host_name) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start <= uri_list.size()) {
    auto end = uri_list.find('\n', start);
    if (end == std::string_view::npos) end = uri_list.size();
    const auto line = trim(uri_list.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.starts_with('#')) continue;
    const std::string uri(line);
    if (uri.find('\0') != std::string::npos) continue;
    gchar* raw_host = nullptr;
    GCharPtr path(g_filename_from_uri(uri.c_str(), &raw_host, nullptr));
    GCharPtr host(raw_host);
    if (!path) continue;  // not a file: address, or one that does not decode
    // "file://host/..." names a file of that machine; only this one's are ours to open.
    const std::string_view named = host ? std::string_view(host.get()) : std::string_view();
    if (!named.empty() && named != "localhost" && named != own_host_name) continue;
    paths.emplace_back(path.get());
  }
  return paths;
}

DragMessages DragTracker::motion(DragPoint at) {
  // The pointer came back before the delayed leave fired: for the page it never left.
  leave_armed_ = false;
  switch (phase_) {
    case Phase::Idle:
    case Phase::DropAwaitingData:  // a drop whose list never came; this is a new drag
      reset();
      phase_ = Phase::AwaitingData;
      position_ = at;
      return {};
    case Phase::AwaitingData:
      position_ = at;
      return {};
    case Phase::Entered:
      if (at == position_) return {};
      position_ = at;
      return {{kDragOverEvent, {{"position", position_json(at)}}}};
  }
  return {};
}

DragMessages DragTracker::data(std::vector<std::string> paths) {
  switch (phase_) {
    case Phase::Idle:  // a late answer for a drag already dropped or left
      return {};
    case Phase::AwaitingData:
      paths_ = std::move(paths);
      phase_ = Phase::Entered;
      return enter_message();
    case Phase::Entered:
      paths_ = std::move(paths);
      return {};
    case Phase::DropAwaitingData: {
      paths_ = std::move(paths);
      auto messages = enter_message();
      auto dropped = drop_message();
      messages.insert(messages.end(), dropped.begin(), dropped.end());
      reset();
      return messages;
    }
  }
  return {};
}

void DragTracker::leave() {
  if (phase_ == Phase::AwaitingData || phase_ == Phase::Entered) leave_armed_ = true;
}

DragMessages DragTracker::drop(DragPoint at) {
  leave_armed_ = false;
  position_ = at;
  if (phase_ != Phase::Entered) {
    // The toolkit fetches the list for the drop itself; the page hears of it when it comes.
    phase_ = Phase::DropAwaitingData;
    return {};
  }
  auto messages = drop_message();
  reset();
  return messages;
}

DragMessages DragTracker::leave_elapsed() {
  if (!leave_armed_) return {};
  const bool entered = phase_ == Phase::Entered;
  reset();
  if (!entered) return {};  // the page never heard of this drag
  return {{kDragLeaveEvent, nullptr}};
}

DragMessages DragTracker::enter_message() const {
  return {{kDragEnterEvent, {{"paths", paths_}, {"position", position_json(position_)}}}};
}

DragMessages DragTracker::drop_message() const {
  return {{kDragDropEvent, {{"paths", paths_}, {"position", position_json(position_)}}}};
}

void DragTracker::reset() {
  phase_ = Phase::Idle;
  leave_armed_ = false;
  paths_.clear();
}

}  // namespace fw
