#include "data/tables/table_exception.h"

#include <vector>

std::string TableException::Format(std::string_view format, std::initializer_list<std::string_view> args) {
  std::vector<std::string_view> values(args);
  std::string out;
  out.reserve(format.size() + 32);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '{') {
      std::size_t close = format.find('}', i + 1);
      if (close != std::string_view::npos && close > i + 1) {
        std::string_view digits = format.substr(i + 1, close - i - 1);
        bool numeric = digits.find_first_not_of("0123456789") == std::string_view::npos && digits.size() < 4;
        if (numeric) {
          std::size_t index = std::stoul(std::string(digits));
          if (index < values.size()) {
            out += values[index];
            i = close;
            continue;
          }
        }
      }
    }
    out += format[i];
  }
  return out;
}

TableException TableException::ErrorReader(std::string_view format, std::initializer_list<std::string_view> args,
                                           int line) {
  return TableException(Format(format, args), line);
}
