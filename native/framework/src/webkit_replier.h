#pragma once
#include <webkit2/webkit2.h>

#include <string>

#include "fw/call.h"
#include "fw/gobject.h"

namespace fw {

// Answers one page call. Every answer is the JSON text of an envelope {"ok": value} or
// {"err": text} that the page half parses and unwraps, so a rejection reaches the page as the
// plain text, never an Error object.
class WebKitReplier : public Replier {
 public:
  WebKitReplier(WebKitScriptMessageReply* reply, JSCContext* context, std::string command);
  ~WebKitReplier() override;
  void resolve(const nlohmann::json& value) override;
  void reject(const std::string& text) override;

 private:
  void send(const nlohmann::json& envelope);

  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  std::string command_;
  bool answered_ = false;
};

}  // namespace fw
