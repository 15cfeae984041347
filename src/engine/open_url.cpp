/*
 * Checks a web address and hands it to an external opener. OpenURL refuses what IsOpenableUrl
 * rejects, then calls the launcher kept in the engine service, or Spawn when that is empty. Spawn
 * reports success once its first fork works, so true does not mean that a page appeared.
 */
#include "engine/open_url.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "engine/ascii.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr const char* kTag = "Platform";

// The opener's full path from PATH, found before forking so the child only has to exec.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    auto colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // An empty entry traditionally means the current directory; skipping it keeps that directory
    // from being searched.
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool Spawn(const std::vector<std::string>& argv) {
  std::string program = FindProgram(argv.at(0));
  if (program.empty()) {
    Log::Warning(kTag, argv[0] + " is not installed; the page cannot be opened");
    return false;
  }
  // Built before the fork, since a child of a threaded process should not allocate before exec.
  // The pointers borrow from argv, and execv needs the closing null.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Fork twice so the browser belongs to init and leaves no zombie behind; the middle child is
  // reaped at once.
  pid_t child = fork();
  if (child < 0) {
    Log::Warning(kTag, "the page opener could not be started");
    return false;
  }
  if (child == 0) {
    // The middle child leaves by _exit, which skips the exit handlers and destructors copied from
    // the parent.
    if (fork() != 0) _exit(0);
    setsid();
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      // With a standard stream closed at the start, open may return 0, 1 or 2; that descriptor is
      // then in use and must stay open.
      if (null > STDERR_FILENO) close(null);
    }
    execv(program.c_str(), args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

struct UrlsState final : EngineService {
  UrlLauncher launcher;  // empty: xdg-open
};

UrlLauncher& Launcher() { return Engine::Get().service<UrlsState>(ServiceId::Urls).launcher; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Only s is lowered, so the prefix must be given in lower case.
    if (AsciiLower(s[i]) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  std::size_t rest = 0;
  if (StartsWithNoCase(url, "https://")) {
    rest = 8;
  } else if (StartsWithNoCase(url, "http://")) {
    rest = 7;
  } else {
    return false;
  }
  // Unsigned, so that bytes from 0x80 up don't turn negative and fail the control character test.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  // A host must follow the scheme.
  std::string_view host = url.substr(rest);
  host = host.substr(0, host.find_first_of("/?#"));
  return !host.empty() && host.front() != '@' && host.front() != ':';
}

bool OpenURL(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    Log::Warning(kTag, "refused to open a page that is not an http(s) address: " + std::string(url.substr(0, 200)));
    return false;
  }
  std::vector<std::string> argv = {"xdg-open", std::string(url)};
  auto& launcher = Launcher();
  return launcher ? launcher(argv) : Spawn(argv);
}

std::unique_ptr<EngineService> MakeUrlsService() { return std::make_unique<UrlsState>(); }

void SetUrlLauncher(UrlLauncher launcher) { Launcher() = std::move(launcher); }

}  // namespace engine
