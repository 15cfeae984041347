#include "server/http_syntax.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "engine/ascii.h"

namespace qmserver::http {

namespace {

// Every head's every header name is checked: a table, not the C library's locale-aware look.
constexpr auto kTokenChars = [] {
  std::array<bool, 256> token{};
  for (int c = '0'; c <= '9'; ++c) token[static_cast<std::size_t>(c)] = true;
  for (int c = 'a'; c <= 'z'; ++c) token[static_cast<std::size_t>(c)] = token[static_cast<std::size_t>(c - 32)] = true;
  for (char c : std::string_view("!#$%&'*+-.^_`|~")) token[static_cast<unsigned char>(c)] = true;
  return token;
}();

bool IsTokenChar(char c) { return kTokenChars[static_cast<unsigned char>(c)]; }

// A byte a field value may hold: the tab, the space, visible ASCII and bytes past it. A NUL, a CR
// or another control is where a stricter reader in front of us would see a header end.
bool IsFieldValueByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '\t' || (u >= 0x20 && u != 0x7f);
}

// An http URI's authority as a Host header may carry it: a registered name or an IPv4 address, or
// an IPv6 address in brackets, then an optional port; no user information.
bool IsHttpAuthority(std::string_view authority) {
  std::string_view host = authority;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    const std::string literal(host.substr(1, close - 1));
    in6_addr address{};
    if (inet_pton(AF_INET6, literal.c_str(), &address) != 1) return false;
    port = host.substr(close + 1);
    if (!port.empty() && port.front() != ':') return false;
    host = host.substr(0, close + 1);
  } else {
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) port = host.substr(colon);
    host = host.substr(0, colon);
    if (host.empty()) return false;
    for (std::size_t i = 0; i < host.size(); ++i) {
      const char c = host[i];
      if (c == '%') {
        if (i + 2 >= host.size() || !IsHexDigit(host[i + 1]) || !IsHexDigit(host[i + 2])) return false;
        i += 2;
      } else if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr("-._~!$&'()*+,;=", c) == nullptr) {
        return false;
      }
    }
  }
  if (port.empty()) return true;
  port.remove_prefix(1);
  return port.size() <= 5 && std::all_of(port.begin(), port.end(), IsDigit) &&
         (port.empty() || std::stoul(std::string(port)) <= 65535);
}

}  // namespace

std::string LowerTrimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return engine::AsciiLower(s);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsToken(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsTokenChar); }

const char* RequestLineFault(std::string_view line, RequestLine* parsed) {
  const std::size_t sp1 = line.find(' ');
  if (sp1 == std::string_view::npos) return "request line without a version";
  const std::size_t sp2 = line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return "request line without a version";
  const std::string_view method = line.substr(0, sp1);
  const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = line.substr(sp2 + 1);
  if (!IsToken(method)) return "bad method";
  if (target.empty() || !std::all_of(target.begin(), target.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f;
      })) {
    return "bad request target";
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return "bad version";
  // A tunnel is nothing this server offers, and its target is not a path.
  if (method == "CONNECT") return "CONNECT";
  *parsed = {method, target, version == "HTTP/1.0"};
  return nullptr;
}

bool IsChunkExtensions(std::string_view s) {
  std::size_t i = 0;
  auto token = [&] {
    const std::size_t from = i;
    while (i < s.size() && IsTokenChar(s[i])) ++i;
    return i > from;
  };
  while (i < s.size()) {
    if (s[i++] != ';' || !token()) return false;
    if (i == s.size() || s[i] == ';') continue;
    if (s[i++] != '=') return false;
    if (i < s.size() && s[i] == '"') {
      for (++i;; ++i) {
        if (i >= s.size()) return false;
        if (s[i] == '"') break;
        if (s[i] == '\\') ++i;
        if (i >= s.size() || !IsFieldValueByte(s[i])) return false;
      }
      ++i;
    } else if (!token()) {
      return false;
    }
  }
  return true;
}

bool IsFieldValue(std::string_view value) { return std::all_of(value.begin(), value.end(), IsFieldValueByte); }

bool IsFieldLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  return colon != std::string_view::npos && IsToken(line.substr(0, colon)) && IsFieldValue(line.substr(colon + 1));
}

bool ListNames(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (engine::AsciiTrim(list.substr(0, comma)) == token) return true;
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
  }
  return false;
}

const char* FromAbsoluteForm(std::string_view target, bool* absolute, std::string* origin, std::string* authority) {
  *absolute = !target.empty() && target.front() != '/' && target != "*";
  if (!*absolute) return nullptr;
  const std::size_t colon = target.find(':');
  const std::string_view scheme = target.substr(0, colon);
  if (colon == std::string_view::npos || scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0])) ||
      !std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      })) {
    return "bad request target";
  }
  if (engine::AsciiLower(scheme) != "http") return "absolute target of another scheme than http";
  std::string_view rest = target.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return "absolute target without an authority";
  rest.remove_prefix(2);
  const std::size_t pathStart = std::min(rest.find('/'), rest.find('?'));
  const std::string_view host = rest.substr(0, pathStart);
  if (!IsHttpAuthority(host)) return "absolute target with a malformed authority";
  const std::string_view path = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
  if (path.find('#') != std::string_view::npos) return "bad request target";
  *origin = path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
  *authority = std::string(host);
  return nullptr;
}

}  // namespace qmserver::http
