#pragma once
// Finds the script elements of a web page the way a browser's tokenizer does, so that the hashes
// made from their texts are the ones the browser computes when it checks the page's policy.
#include <string>
#include <string_view>
#include <vector>

namespace ctxgen {

// The text of every script element, in document order; an element with only a `src` has the
// empty text. Line breaks are normalised to "\n" first, as the browser does before hashing.
std::vector<std::string> script_texts(std::string_view html);

}  // namespace ctxgen
