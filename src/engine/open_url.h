#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Opens a web page in the system browser (xdg-open on a desktop). Only http and https addresses with
// a host and no spaces or control characters are opened; anything else (file:, javascript:, an
// address that would read as an option) is refused with a log line. The browser is started as a
// program of its own, never through a shell, and is not waited for. False when refused or when no
// opener could be started.
bool OpenURL(std::string_view url);

// Whether OpenURL would accept the address.
bool IsOpenableUrl(std::string_view url);

// Tests replace how the opener is started (argv[0] is the program); an empty function restores
// the real one.
using UrlLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void SetUrlLauncher(UrlLauncher launcher);

}  // namespace engine
