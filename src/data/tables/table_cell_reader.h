#pragma once

#include <string>
#include <string_view>
#include <vector>

// Converts the cells of one table row into typed fields for the row's Entry, failing with a
// TableException that names the table, the row key and the line.
//
// Integers: an optional sign and decimal digits, with surrounding white space (space, TAB, CR, LF,
// VT, FF) accepted, so the CR of a CRLF file does not break a last integer column. Decimals: the
// same, with a point as the separator and an optional exponent, whatever the locale.
class TableCellReader {
 public:
  TableCellReader(std::string_view tableName, std::vector<std::string> cells, int line)
      : tableName_(tableName), cells_(std::move(cells)), line_(line) {}

  int Int(int column) const;
  float Float(int column) const;
  const std::string& Text(int column) const { return cells_.at(static_cast<std::size_t>(column)); }

  const std::vector<std::string>& Cells() const { return cells_; }
  std::vector<std::string> TakeCells() { return std::move(cells_); }
  std::string_view TableName() const { return tableName_; }
  int Line() const { return line_; }

  // The parsers on their own; false when the text is not a whole number (or decimal) in range.
  static bool TryParseInt(std::string_view text, int& value);
  static bool TryParseFloat(std::string_view text, float& value);

 private:
  [[noreturn]] void Fail(int column, std::string_view kind) const;

  std::string_view tableName_;
  std::vector<std::string> cells_;
  int line_;
};
