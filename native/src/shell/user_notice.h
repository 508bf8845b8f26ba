#pragma once
// A desktop notification from the native side, for problems the user should hear about but
// that do not stop the program. A desktop without a notification service only loses it.
#include <string>

namespace vantorel {

void notify_user(const std::string& title, const std::string& body);

}  // namespace vantorel
