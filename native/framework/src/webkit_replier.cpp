#include "webkit_replier.h"

namespace fw {

WebKitReplier::WebKitReplier(WebKitScriptMessageReply* reply, JSCContext* context,
                             std::string command)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(retain(context)),
      command_(std::move(command)) {}

WebKitReplier::~WebKitReplier() {
  // A call must never leave its page waiting forever.
  if (!answered_) reject("Command " + command_ + " ended without an answer");
  webkit_script_message_reply_unref(reply_);
}

void WebKitReplier::resolve(const nlohmann::json& value) {
  send({{"ok", value}});
}

void WebKitReplier::reject(const std::string& text) {
  send({{"err", text}});
}

void WebKitReplier::send(const nlohmann::json& envelope) {
  if (answered_) return;
  answered_ = true;
  // Invalid UTF-8 in a result (a tool's raw output) is replaced instead of throwing.
  const auto text = envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Text, which the bridge parses in the page: no JavaScript objects are built here.
  auto value = adopt(jsc_value_new_string(context_.get(), text.c_str()));
  webkit_script_message_reply_return_value(reply_, value.get());
}

}  // namespace fw
