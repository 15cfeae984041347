/*
 * Reads what a reply says about itself and turns its body into UTF-8. CharsetOfContentType picks
 * the charset name out of a header value, and DecodeToUtf8 feeds that name to iconv, giving back
 * the input bytes when conversion fails.
 */
#include "engine/web/web_request.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "engine/ascii.h"

namespace engine {

std::string WebRequest::GetResponseHeader(std::string_view name) const {
  std::string wanted = AsciiLower(name);
  // Walked backwards so that the last of several equal names wins.
  for (auto it = responseHeaders_.rbegin(); it != responseHeaders_.rend(); ++it) {
    if (AsciiLower(it->first) == wanted) return it->second;
  }
  return {};
}

std::string CharsetOfContentType(std::string_view contentType) {
  // Parameters follow the media type, each as ";name=value" with an optionally quoted value.
  std::size_t pos = contentType.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = contentType.substr(pos + 1);
    std::size_t next = rest.find(';');
    std::string_view param = AsciiTrim(rest.substr(0, next));
    std::size_t eq = param.find('=');
    if (eq != std::string_view::npos && AsciiLower(AsciiTrim(param.substr(0, eq))) == "charset") {
      std::string_view value = AsciiTrim(param.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return AsciiLower(value);
    }
    // next counts from the start of rest, one past pos. In "text/html;a=b;charset=x", pos is 9 and
    // next is 3, so the next semicolon is at 13.
    pos = next == std::string_view::npos ? next : pos + 1 + next;
  }
  return {};
}

std::string DecodeToUtf8(std::string_view bytes, std::string_view charset, bool* ok) {
  if (ok) *ok = true;
  std::string cs = AsciiLower(charset);
  if (cs.empty() || cs == "utf-8" || cs == "utf8" || cs == "us-ascii" || cs == "ascii" || bytes.empty()) {
    return std::string(bytes);
  }
  iconv_t cd = ::iconv_open("UTF-8", cs.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (ok) *ok = false;
    return std::string(bytes);
  }
  std::string out;
  out.resize(bytes.size() * 4 + 16);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* dst = out.data();
  std::size_t outLeft = out.size();
  bool good = true;
  while (inLeft > 0) {
    if (::iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
      // iconv has already advanced both pointers past what it converted. Growing may move the
      // buffer, so dst is rebuilt from the bytes used and the loop resumes there.
      if (errno == E2BIG) {
        std::size_t used = out.size() - outLeft;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        outLeft = out.size() - used;
        continue;
      }
      // An invalid or cut-off sequence drops the partial output.
      good = false;
      break;
    }
  }
  ::iconv_close(cd);
  if (!good) {
    if (ok) *ok = false;
    return std::string(bytes);
  }
  // Cuts off the part of the buffer iconv did not fill.
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace engine
