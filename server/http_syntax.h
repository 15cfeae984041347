#pragma once

#include <string>
#include <string_view>

// The grammar of an HTTP/1.1 request as the front reads it: what a head's lines, a chunk's size
// line and a target may hold. Each check is strict, so that what the front accepts is what a
// stricter reader in front of it would see too.
namespace qmserver::http {

bool IsDigit(char c);
bool IsHexDigit(char c);
bool IsToken(std::string_view s);
// Whether every byte is one a field value may hold: the tab, the space, visible ASCII and bytes past it.
bool IsFieldValue(std::string_view value);
// A field line, `name: value`: a token for the name, straight before the colon.
bool IsFieldLine(std::string_view line);
// Whether the text after a chunk's size is a run of extensions, each `;name` or `;name=value` with a
// token or a quoted string for the value, written without blanks.
bool IsChunkExtensions(std::string_view s);
// Whether a comma-separated list of tokens (a Connection header's value, in lower case) names `token`.
bool ListNames(std::string_view list, std::string_view token);
// In lower case, without the blanks around it.
std::string LowerTrimmed(std::string_view s);

struct RequestLine {
  std::string_view method;
  std::string_view target;
  bool http10 = false;
};

// Why a request line is not `method SP request-target SP HTTP/1.x` with one space each, a token for
// the method and visible ASCII in the target; nullptr when it is, and *parsed holds its parts.
const char* RequestLineFault(std::string_view line, RequestLine* parsed);

// A target in absolute form (`http://host:port/path?query`, as a client talking to a proxy sends
// it) as the origin form, and its authority, which stands for the Host header; *absolute tells
// whether the target was in that form. The fault when it is not an http URI with a proper
// authority; nullptr when the target is fine.
const char* FromAbsoluteForm(std::string_view target, bool* absolute, std::string* origin, std::string* authority);

}  // namespace qmserver::http
