// qm-server: the game server. One command: qm-server --port P --db FILE (see ServerOptions).
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "server/game_server.h"

#if defined(QM_JEMALLOC)
// jemalloc's settings, read as it starts. Its arenas and caches are by thread, so the workers do not
// queue on one lock under new and delete, and its own threads give back to the system what lies
// free, off the workers' way: within a fifth of a second of its being freed (by default ten). A crowd
// of readers that never read, cut off and back at once, has replies of hundreds of kilobytes made
// and freed a thousand times a second; what a second of them left free lifted the peak some 10 MiB
// past what the bound on replies waiting lets them hold. No trim of ours is needed.
extern "C" const char* malloc_conf = "background_thread:true,dirty_decay_ms:200,muzzy_decay_ms:0";
#endif

namespace {
qmserver::GameServer* running = nullptr;
void OnSignal(int) {
  if (running) running->Stop();
}
}  // namespace

int main(int argc, char** argv) {
  // SQLite counts every allocation it makes in figures nothing here reads, under one lock for the
  // whole process that every worker's statements took in turn. Only before SQLite's first use.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
#if !defined(QM_JEMALLOC) && defined(__GLIBC__)
  // Replies and uploads of hundreds of kilobytes are made on the workers and freed on the loop.
  // Mapped each on its own, every one freed is an unmap that stops the process's other threads
  // (the loop among them) while the system drops it from their address space: a crowd reading a
  // large save back stalled every player's call for half a second at a time. They are taken from
  // the arenas instead, which keep what they are given back; what a crowd once held is returned
  // to the system now and then, a few unmaps in all rather than one a reply.
  mallopt(M_MMAP_THRESHOLD, 8 << 20);
  // The free end of an arena goes back as it is freed once it passes 16 MiB, down to 4 MiB: each
  // time some 12 MiB at once, never one a reply.
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
  mallopt(M_TOP_PAD, 4 << 20);
  // The free end of a worker thread's own arena is never given back by the periodic trim (only the
  // main arena's is), and each of the eight kept some 30 MiB of what a crowd of slow readers once
  // held: the workers share one arena beside the main one.
  mallopt(M_ARENA_MAX, 2);
  // What the arenas hold free goes back to the system every 2 s.
  std::thread([] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      malloc_trim(0);
    }
  }).detach();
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
  // A line for every request, from every worker: written some thousand at a time rather than each
  // in a write of its own, every worker waiting its turn on the log file's lock.
  engine::Log::GatherConsole(true);
  server.Run();
  engine::Log::GatherConsole(false);
  running = nullptr;
  return 0;
}
