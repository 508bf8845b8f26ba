#include "html_scripts.h"

#include <array>

namespace ctxgen {
namespace {

constexpr std::size_t npos = std::string_view::npos;

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// CR LF and lone CR become LF; NUL becomes U+FFFD.
std::string preprocess(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      out += '\n';
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else if (in[i] == '\0') {
      out += "\xef\xbf\xbd";
    } else {
      out += in[i];
    }
  }
  return out;
}

// Elements whose content is text up to their own end tag: a "<script" inside them is no element.
constexpr std::array kRawTextElements{"style",    "xmp",      "iframe",   "noembed",
                                      "noframes", "noscript", "textarea", "title"};

// Start of the end tag "</name" (any case) followed by a space, "/", ">" or the end; npos if none.
std::size_t find_end_tag(std::string_view html, std::size_t from, std::string_view name) {
  for (std::size_t at = html.find("</", from); at != npos; at = html.find("</", at + 1)) {
    const std::size_t after = at + 2 + name.size();
    if (after > html.size()) return npos;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) same = lower(html[at + 2 + k]) == name[k];
    if (same && (after == html.size() || is_space(html[after]) || html[after] == '/' ||
                 html[after] == '>')) {
      return at;
    }
  }
  return npos;
}

// From just after a tag name to just after the tag's ">", skipping quoted attribute values.
std::size_t skip_tag(std::string_view html, std::size_t pos) {
  while (pos < html.size()) {
    const char c = html[pos];
    if (c == '>') return pos + 1;
    ++pos;
    if (c != '=') continue;
    while (pos < html.size() && is_space(html[pos])) ++pos;
    if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
      const std::size_t close = html.find(html[pos], pos + 1);
      if (close == npos) return npos;
      pos = close + 1;
    }
  }
  return npos;
}

std::size_t skip_comment(std::string_view html, std::size_t pos) {
  // pos is just after "<!--"; "<!-->" and "<!--->" close at once.
  if (html.substr(pos, 1) == ">") return pos + 1;
  if (html.substr(pos, 2) == "->") return pos + 2;
  const std::size_t end = html.find("-->", pos);
  return end == npos ? npos : end + 3;
}

}  // namespace

std::vector<std::string> script_texts(std::string_view input) {
  const std::string doc = preprocess(input);
  const std::string_view html = doc;
  std::vector<std::string> texts;
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t lt = html.find('<', i);
    if (lt == npos || lt + 1 >= html.size()) break;
    const char next = html[lt + 1];
    if (html.substr(lt, 4) == "<!--") {
      i = skip_comment(html, lt + 4);
    } else if (next == '!' || next == '?') {
      const std::size_t gt = html.find('>', lt);
      i = gt == npos ? npos : gt + 1;
    } else if (next == '/') {
      i = skip_tag(html, lt + 2);
    } else if (is_alpha(next)) {
      std::size_t end = lt + 1;
      std::string name;
      while (end < html.size() && !is_space(html[end]) && html[end] != '/' && html[end] != '>') {
        name += lower(html[end++]);
      }
      const std::size_t content = skip_tag(html, end);
      if (content == npos) break;  // a tag cut off by the end of the file is no element
      if (name == "plaintext") break;
      i = content;
      if (name == "script") {
        const std::size_t close = find_end_tag(html, content, "script");
        texts.emplace_back(html.substr(content, close == npos ? npos : close - content));
        i = close;
      } else {
        for (const char* raw : kRawTextElements) {
          if (name == raw) {
            i = find_end_tag(html, content, name);
            break;
          }
        }
      }
    } else {
      i = lt + 1;  // a "<" that opens no tag is text
    }
    if (i == npos) break;
  }
  return texts;
}

}  // namespace ctxgen
