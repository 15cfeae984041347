/*
 * Turns marked-up text into one styled entry per code point, without removing the markup itself.
 * The text is decoded first, then three passes run in order: find tags that read correctly, pair
 * opening with end tags, and apply each pair to the characters between. Later passes index the
 * entries by code point positions recorded in the first. Whatever fails to read or to pair keeps
 * its plain look.
 */
#include "engine/ui/rich_text.h"

#include <cstdlib>
#include <string>

#include "engine/ascii.h"
#include "engine/hex_color.h"
#include "engine/ui/utf8.h"

namespace engine {

namespace {

enum class TagKind { Color, Bold, Italic, Size };

// One tag that was read. Only opening colour and size tags fill `color` and `size`; the others
// leave the defaults.
struct Token {
  std::size_t first = 0;  // code point range in the decoded text, [first, last]
  std::size_t last = 0;
  TagKind kind = TagKind::Color;
  bool closing = false;
  std::optional<Color> color;
  int size = 0;
};

// Reads a tag body (between '<' and '>') into a token; false when it is no tag we know.
bool ReadTag(std::string_view body, Token* token) {
  if (body.empty()) return false;
  token->closing = body.front() == '/';
  if (token->closing) body.remove_prefix(1);
  std::string_view name = body;
  std::string_view value;
  auto eq = body.find('=');
  if (eq != std::string_view::npos) {
    name = body.substr(0, eq);
    value = body.substr(eq + 1);
  }
  std::string n = AsciiLower(name);
  if (token->closing) {
    // An end tag takes no value, so "</color=red>" stays plain text.
    if (eq != std::string_view::npos) return false;
    if (n == "color") token->kind = TagKind::Color;
    else if (n == "b") token->kind = TagKind::Bold;
    else if (n == "i") token->kind = TagKind::Italic;
    else if (n == "size") token->kind = TagKind::Size;
    else return false;
    return true;
  }
  if (n == "b" || n == "i") {
    if (eq != std::string_view::npos) return false;
    token->kind = n == "b" ? TagKind::Bold : TagKind::Italic;
    return true;
  }
  // The length check stops a lone quote from counting as both the opening and the closing one.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  if (n == "color") {
    token->kind = TagKind::Color;
    token->color = ParseColorValue(value);
    return token->color.has_value();
  }
  if (n == "size") {
    // At most four digits are taken, which caps the value at 9999 and keeps the sum below from
    // overflowing.
    if (value.empty() || value.size() > 4) return false;
    int v = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    // Zero is refused because a sizeOverride of 0 means that no size is set.
    if (v <= 0) return false;
    token->kind = TagKind::Size;
    token->size = v;
    return true;
  }
  return false;
}

}  // namespace

std::optional<Color> ParseColorValue(std::string_view value) {
  if (value.empty()) return std::nullopt;
  if (value.front() == '#') {
    // Tags also take the short "#RGB", each digit doubled.
    if (value.size() == 4) {
      // "#F80" becomes "#FF8800".
      std::string wide{'#', value[1], value[1], value[2], value[2], value[3], value[3]};
      return ParseHexColor(wide);
    }
    return ParseHexColor(value);
  }
  struct Named {
    const char* name;
    unsigned int rgb;
  };
  static const Named kNames[] = {
      {"red", 0xFF0000},      {"green", 0x008000},     {"blue", 0x0000FF},    {"white", 0xFFFFFF},
      {"black", 0x000000},    {"yellow", 0xFFFF00},    {"cyan", 0x00FFFF},    {"aqua", 0x00FFFF},
      {"magenta", 0xFF00FF},  {"grey", 0x808080},      {"gray", 0x808080},    {"orange", 0xFFA500},
      {"purple", 0x800080},   {"brown", 0xA52A2A},     {"lime", 0x00FF00},    {"navy", 0x000080},
      {"olive", 0x808000},    {"silver", 0xC0C0C0},    {"teal", 0x008080},    {"maroon", 0x800000},
      {"darkblue", 0x0000A0}, {"lightblue", 0xADD8E6}, {"fuchsia", 0xFF00FF},
  };
  // The table is in lower case, so lowering the input makes names match in any case.
  std::string n = AsciiLower(value);
  for (const auto& c : kNames) {
    if (n == c.name) return Color::FromHex(c.rgb);
  }
  return std::nullopt;
}

std::vector<RichChar> ParseRichText(std::string_view utf8, bool richText) {
  auto cps = DecodeUtf8(utf8);
  std::vector<RichChar> out(cps.size());
  for (std::size_t i = 0; i < cps.size(); ++i) {
    out[i].code = cps[i].code;
    out[i].byteIndex = cps[i].byteIndex;
  }
  if (!richText) return out;

  // Pass 1: find well-formed tags.
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (cps[i].code != U'<') continue;
    // The scan for '>' gives up at a line break or another '<'. In "a < b <i>" the first '<' is
    // abandoned at the second, which then gets its own scan.
    std::size_t j = i + 1;
    while (j < cps.size() && cps[j].code != U'>' && cps[j].code != U'<' && cps[j].code != U'\n') ++j;
    if (j >= cps.size() || cps[j].code != U'>') continue;
    // '<' takes one byte in UTF-8, so the body starts one byte after it. The slice uses byte
    // positions, while the token keeps code point positions.
    std::size_t from = cps[i].byteIndex + 1;
    std::string_view body = utf8.substr(from, cps[j].byteIndex - from);
    // A fresh token for each '<' matters because ReadTag may fill in some fields before it fails.
    Token t;
    t.first = i;
    t.last = j;
    if (ReadTag(body, &t)) {
      tokens.push_back(t);
      // Resumes after the '>'. When the body was no tag, the scan goes on from the very next
      // character instead.
      i = j;
    }
  }

  // Pass 2: pair open and end tags; unpaired tags stay plain text.
  std::vector<int> partner(tokens.size(), -1);
  // A stack of indexes into `tokens` for opening tags still waiting for their end tag.
  std::vector<int> open;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (!tokens[k].closing) {
      open.push_back(static_cast<int>(k));
      continue;
    }
    for (int s = static_cast<int>(open.size()) - 1; s >= 0; --s) {
      if (tokens[open[s]].kind == tokens[k].kind) {
        partner[k] = open[s];
        partner[open[s]] = static_cast<int>(k);
        // Also drops the tags opened inside the pair and not yet closed. In "<b><i>x</b></i>" the
        // bold pair matches, and both italic tags stay plain text.
        open.erase(open.begin() + s, open.end());
        break;
      }
    }
  }

  // Pass 3: apply the paired tags to the characters between them.
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    // Each pair is handled once, from its opening tag.
    if (partner[k] < 0 || tokens[k].closing) continue;
    const Token& a = tokens[k];
    const Token& b = tokens[partner[k]];
    for (std::size_t c = a.first; c <= a.last; ++c) out[c].tag = true;
    for (std::size_t c = b.first; c <= b.last; ++c) out[c].tag = true;
    // Inner tags are applied later (they come later in the list), so the innermost one wins.
    for (std::size_t c = a.last + 1; c < b.first; ++c) {
      // The kinds do not disturb each other, so a bold range inside a coloured one gets both. In
      // "<size=20>a<size=30>b</size>c</size>" a and c get 20 and b gets 30.
      switch (a.kind) {
        case TagKind::Color: out[c].color = a.color; break;
        case TagKind::Bold: out[c].bold = true; break;
        case TagKind::Italic: out[c].italic = true; break;
        case TagKind::Size: out[c].sizeOverride = a.size; break;
      }
    }
  }
  return out;
}

}  // namespace engine
