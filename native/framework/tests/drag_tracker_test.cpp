// From the toolkit's drag signals to the page's drag events: which events a page hears, in what
// order and with which paths, and how a dragged file list becomes local paths.
#include "../src/drag_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using nlohmann::json;

// The steps a case is built from; x and y are the pointer's place, which the page's events report
// back.
struct Motion {
  double x, y;
};
struct Data {
  std::vector<std::string> paths;
};
struct Leave {};
struct Drop {
  double x, y;
};
// Stands for the delay after a leave running out. As a step of its own it lets a case place that
// moment before or after a drop without a real timer.
struct LeaveElapsed {};
using Step = std::variant<Motion, Data, Leave, Drop, LeaveElapsed>;

// Every message the steps produce, as [event, payload] pairs.
json transcript(const std::vector<Step>& steps) {
  // One tracker serves the whole list of steps, so a case with two drags also checks what the
  // first leaves behind for the second.
  fw::DragTracker tracker;
  json heard = json::array();
  for (const auto& step : steps) {
    fw::DragMessages messages;
    if (const auto* m = std::get_if<Motion>(&step)) {
      messages = tracker.motion({m->x, m->y});
    } else if (const auto* d = std::get_if<Data>(&step)) {
      messages = tracker.data(d->paths);
    } else if (std::holds_alternative<Leave>(step)) {
      // A leave by itself yields no message. The page's leave event comes from leave_elapsed(),
      // which gives a drop or a new motion time to cancel it.
      tracker.leave();
    } else if (const auto* p = std::get_if<Drop>(&step)) {
      messages = tracker.drop({p->x, p->y});
    } else {
      messages = tracker.leave_elapsed();
    }
    // heard is already an array, so the braced pair is appended as one two-element array and
    // messages keep the order in which the steps produced them.
    for (const auto& message : messages) heard.push_back({message.event, message.payload});
  }
  return heard;
}

// The outer braces make a JSON array because their first element is a plain string; the inner ones
// make an object because each element is a pair starting with a string.
json enter(std::vector<std::string> paths, double x, double y) {
  return {"fw://drag-enter", {{"paths", paths}, {"position", {{"x", x}, {"y", y}}}}};
}
json over(double x, double y) {
  return {"fw://drag-over", {{"position", {{"x", x}, {"y", y}}}}};
}
json dropped(std::vector<std::string> paths, double x, double y) {
  return {"fw://drag-drop", {{"paths", paths}, {"position", {{"x", x}, {"y", y}}}}};
}
// The payload is an explicit null, so a leave carries neither paths nor a position.
const json kLeft = {"fw://drag-leave", nullptr};

TEST(DragTracker, PagesHearEnterOverThenDropOrLeaveNeverBoth) {
  const std::vector<std::string> a = {"/tmp/a b.png"};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    json expected;
  };
  // In the first case the motion to (10, 10) yields nothing until the list arrives, which produces
  // the enter at that place. The two motions to (12, 15) give a single over, since the pointer did
  // not move between them. When the drop comes before the list, both enter and drop carry (40,
  // 50), not the earlier (5, 5).
  const Case cases[] = {
      {"a drop: the toolkit's leave before it is cancelled, and stays so after the delay",
       {Motion{10, 10}, Data{a}, Motion{12, 15}, Motion{12, 15}, Leave{}, Drop{20, 30},
        LeaveElapsed{}},
       json::array({enter(a, 10, 10), over(12, 15), dropped(a, 20, 30)})},
      {"the pointer leaves the window",
       {Motion{10, 10}, Data{a}, Leave{}, LeaveElapsed{}},
       json::array({enter(a, 10, 10), kLeft})},
      {"the pointer comes back before the delay is over",
       {Motion{10, 10}, Data{a}, Leave{}, Motion{11, 10}, LeaveElapsed{}, Drop{11, 10}},
       json::array({enter(a, 10, 10), over(11, 10), dropped(a, 11, 10)})},
      {"a drop before the list came: enter and drop follow the list, at the drop's place",
       {Motion{5, 5}, Leave{}, Drop{40, 50}, LeaveElapsed{}, Data{a}, LeaveElapsed{}},
       json::array({enter(a, 40, 50), dropped(a, 40, 50)})},
      {"a drag that left before its list came is never heard of",
       {Motion{5, 5}, Motion{6, 6}, Leave{}, LeaveElapsed{}, Data{a}},
       json::array()},
      {"a list handed over again during the drag replaces the first",
       {Motion{1, 2}, Data{{"/x"}}, Data{{"/x", "/y"}}, Drop{3, 4}},
       json::array({enter({"/x"}, 1, 2), dropped({"/x", "/y"}, 3, 4)})},
      {"the answer for a finished drag does not leak into the next one",
       {Motion{1, 1}, Data{{"/old"}}, Drop{1, 1}, Data{{"/old"}}, Motion{2, 2}, Data{{"/new"}},
        Leave{}, LeaveElapsed{}},
       json::array({enter({"/old"}, 1, 1), dropped({"/old"}, 1, 1), enter({"/new"}, 2, 2), kLeft})},
      {"a drop whose list never came, then a new drag",
       {Motion{1, 1}, Drop{1, 1}, Motion{7, 8}, Data{a}, Drop{9, 9}},
       json::array({enter(a, 7, 8), dropped(a, 9, 9)})},
      {"a list without local files still tells the page about the drag",
       {Motion{1, 1}, Data{{}}, Drop{2, 2}},
       json::array({enter({}, 1, 1), dropped({}, 2, 2)})},
      {"signals outside any drag are ignored", {Leave{}, LeaveElapsed{}, Data{a}}, json::array()},
  };
  for (const auto& c : cases) EXPECT_EQ(transcript(c.steps), c.expected) << c.what;
}

TEST(DragTracker, FileListBecomesLocalPaths) {
  struct Case {
    const char* what;
    std::string list;
    std::vector<std::string> expected;
  };
  // The row with "%0A" fixes the order of work: lines are split before they are decoded. Decoding
  // first would turn "100%25%0Adone" into two lines and lose the name.
  const Case cases[] = {
      {"blanks and non-ASCII names decoded",
       "file:///tmp/photo%20one.png\r\nfile:///tmp/caf%C3%A9.mp4\r\n",
       {"/tmp/photo one.png", "/tmp/caf\u00e9.mp4"}},
      {"comments, blank lines and surrounding blanks skipped; no final line end",
       "# from the file manager\r\n\r\n  file:///a  \n\nfile:///b",
       {"/a", "/b"}},
      {"other schemes left out",
       "https://example.test/x.png\r\nfile:///b\r\nsmb://host/share/c\r\n",
       {"/b"}},
      {"this machine by name or as localhost; other machines left out",
       "file://localhost/c\r\nfile://workstation/d\r\nfile://elsewhere/e\r\n",
       {"/c", "/d"}},
      {"addresses that do not decode left out",
       "file:///bad%zz\r\nfile:relative\r\nfile:///nul%00byte\r\nfile:///ok\r\n",
       {"/ok"}},
      {"a percent sign and a line feed inside a name survive",
       "file:///tmp/100%25%0Adone\r\n",
       {"/tmp/100%\ndone"}},
      {"an empty list", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fw::paths_from_uri_list(c.list, "workstation"), c.expected) << c.what;
  }
}

}  // namespace
