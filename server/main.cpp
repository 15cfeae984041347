// qm-server: the game server. One command: qm-server --port P --db FILE (see ServerOptions).
#include <csignal>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <vector>

#include "engine/log.h"
#include "server/game_server.h"

namespace {
qmserver::GameServer* running = nullptr;
void OnSignal(int) {
  if (running) running->Stop();
}
}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Replies and uploads of hundreds of kilobytes are made on the workers and freed on the loop. The
  // allocator would raise its own threshold after the first one and serve the rest from the
  // workers' arenas, which keep what a crowd of slow readers once held long after it has gone; a
  // fixed threshold maps each of them on its own and gives it back when it is freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = qmserver::ServerOptions::FromArgs(args, &error);
  if (!options) {
    std::fprintf(stderr, "qm-server: %s\n%s", error.c_str(), qmserver::ServerOptions::Usage());
    return 2;
  }
  if (options->help) {
    std::fputs(qmserver::ServerOptions::Usage(), stdout);
    return 0;
  }
  if (!options->LoadSettings(&error)) {
    std::fprintf(stderr, "qm-server: %s\n", error.c_str());
    return 2;
  }
  qmserver::GameServer server(*options);
  if (!server.Open(&error)) {
    std::fprintf(stderr, "qm-server: %s\n", error.c_str());
    return 1;
  }
  running = &server;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  engine::Log::Info("Server", "listening on " + server.BaseUrl());
  server.Run();
  running = nullptr;
  return 0;
}
