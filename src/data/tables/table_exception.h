#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

// The error a config table load fails with. The message names the table and the bad row; `line` is
// the 1-based line of the text it came from (0 when the whole table is at fault).
class TableException : public std::runtime_error {
 public:
  explicit TableException(const std::string& message, int line = 0) : std::runtime_error(message), line_(line) {}

  // The message is format with its numbered placeholders "{0}", "{1}", ... filled with args.
  static TableException ErrorReader(std::string_view format, std::initializer_list<std::string_view> args,
                                    int line = 0);
  static std::string Format(std::string_view format, std::initializer_list<std::string_view> args);

  int line() const { return line_; }

 private:
  int line_;
};
