#pragma once
// Which documents a window may show. Our pages are the only documents that get the bridge, and a
// window's top-level document is always one of them: a page script must not be able to replace
// it with a document of another origin, whatever way it asks (script, meta refresh, link, form,
// a frame setting `top.location`).
#include <string>
#include <string_view>

namespace fw {

enum class NavigationVerdict {
  Follow,
  Refuse,
  // Refused here; the address is shown in the user's browser instead.
  OpenOutside,
};

struct NavigationRequest {
  std::string_view uri;
  // A navigation of the kind "other": script, meta refresh and the loads of frames. A
  // navigation action does not tell frames from the top-level document, so these are decided
  // when the main document's response arrives (main_document_allowed).
  bool other_kind = false;
  bool redirect = false;
  bool user_gesture = false;
  // Asks for a new window (a link with a target of its own, window.open).
  bool new_window = false;
};

// `page_origin` is "<scheme>://<host>" of our pages.
bool is_page_document(std::string_view uri, std::string_view page_origin);

NavigationVerdict decide_navigation(const NavigationRequest& request, std::string_view page_origin);

// Whether a window's top-level document may come from `uri`.
bool main_document_allowed(std::string_view uri, std::string_view page_origin);

// The user-script allow-list pattern that matches every document of our pages.
std::string page_documents_pattern(std::string_view page_origin);

}  // namespace fw
