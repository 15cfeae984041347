/*
 * Parses table cells into numbers strictly: the whole trimmed cell must be a number, or the load
 * stops with an exception. Int and Float fetch the cell's text, hand it to the matching TryParse
 * function and call Fail when that refuses it.
 */
#include "data/tables/table_cell_reader.h"

#include <charconv>
#include <cmath>
#include <string>

#include "data/tables/table_exception.h"
#include "engine/ascii.h"

bool TableCellReader::TryParseInt(std::string_view text, int& value) {
  text = engine::AsciiTrim(text);
  // One leading plus is dropped here because from_chars would refuse it: "+5" reads as 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // from_chars takes a minus but no plus; a second sign must not slip through.
  if (text.front() == '+' || (text.front() == '-' && text.size() > 1 && (text[1] == '+' || text[1] == '-'))) {
    return false;
  }
  int parsed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
  // The end check refuses trailing text: "12a" parses 12 but stops at the "a". A number too big
  // for int sets the error code, and value stays untouched.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

bool TableCellReader::TryParseFloat(std::string_view text, float& value) {
  text = engine::AsciiTrim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // Only plain decimal notation: no "inf", "nan" or hex floats in design data.
  for (char c : text) {
    // Signs and "e" are let through for exponents such as "1e-3"; from_chars then judges their
    // order.
    bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!allowed) return false;
  }
  if (text.front() == '+') return false;
  float parsed = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

int TableCellReader::Int(int column) const {
  int value = 0;
  if (!TryParseInt(Text(column), value)) Fail(column, "an integer");
  return value;
}

float TableCellReader::Float(int column) const {
  float value = 0.0f;
  if (!TryParseFloat(Text(column), value)) Fail(column, "a decimal");
  return value;
}

void TableCellReader::Fail(int column, std::string_view kind) const {
  // Cell 0 is the row's key, so the message names the row as well as the column.
  throw TableException::ErrorReader("Load {0}, {1} error as cell {2} is not {3}: \"{4}\"",
                                    {cells_.at(0), tableName_, std::to_string(column), kind, Text(column)}, line_);
}
