#include "navigation_policy.h"

namespace fw {
namespace {

bool is_web_address(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://");
}

}  // namespace

bool is_page_document(std::string_view uri, std::string_view page_origin) {
  return uri.size() > page_origin.size() && uri.starts_with(page_origin) &&
         uri[page_origin.size()] == '/';
}

bool main_document_allowed(std::string_view uri, std::string_view page_origin) {
  // about:blank holds nothing and gets no bridge; a window starts on it before its page loads.
  return is_page_document(uri, page_origin) || uri == "about:blank";
}

NavigationVerdict decide_navigation(const NavigationRequest& request,
                                    std::string_view page_origin) {
  // What the user clicked on to see somewhere else is shown where it belongs: in the browser.
  const bool shown_outside = request.user_gesture && is_web_address(request.uri);
  if (request.new_window) {
    return shown_outside ? NavigationVerdict::OpenOutside : NavigationVerdict::Refuse;
  }
  if (main_document_allowed(request.uri, page_origin)) return NavigationVerdict::Follow;
  if (request.other_kind && !request.redirect) return NavigationVerdict::Follow;
  return shown_outside && !request.other_kind ? NavigationVerdict::OpenOutside
                                              : NavigationVerdict::Refuse;
}

std::string page_documents_pattern(std::string_view page_origin) {
  return std::string(page_origin) + "/*";
}

}  // namespace fw
