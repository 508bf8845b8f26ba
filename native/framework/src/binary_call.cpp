/*
 * Parses the address of a binary call and decides whether the request may run one.
 * read_binary_call takes the command from the path and the arguments from the query, while
 * admits_binary_call judges method, token and document without looking at the address. Neither
 * calls the other, so the caller has to use both.
 */
#include "binary_call.h"

#include <openssl/crypto.h>

#include "fw/percent_decode.h"
#include "navigation_policy.h"

namespace fw {

Result<BinaryCallTarget> read_binary_call(std::string_view path) {
  if (!path.starts_with(kBinaryCallPath)) return fail("not a call address");
  path.remove_prefix(kBinaryCallPath.size());
  path = path.substr(0, path.find('#'));
  const auto question = path.find('?');
  BinaryCallTarget target;
  // Split before decoding, so an encoded "%3F" stays part of the command instead of starting the
  // query.
  target.command = percent_decode(path.substr(0, question));
  if (target.command.empty()) return fail("the call names no command");
  if (question == std::string_view::npos || question + 1 == path.size()) return target;
  // With exceptions off, broken JSON gives a discarded value, which the object test below turns
  // into an error.
  target.args = nlohmann::json::parse(percent_decode(path.substr(question + 1)), nullptr, false);
  if (!target.args.is_object()) {
    return fail("the arguments of command " + target.command + " are not a JSON object");
  }
  return target;
}

bool admits_binary_call(std::string_view method, const char* token, std::string_view window_token,
                        std::string_view document_uri, std::string_view page_origin) {
  // An empty window token is refused outright; otherwise an empty header would match it.
  if (method != "POST" || !token || window_token.empty()) return false;
  const std::string_view given(token);
  // The token is the window's secret: compared without leaking how much of it matched.
  if (given.size() != window_token.size() ||
      CRYPTO_memcmp(given.data(), window_token.data(), given.size()) != 0) {
    return false;
  }
  return is_page_document(document_uri, page_origin);
}

}  // namespace fw
