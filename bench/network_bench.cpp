/*
 * Measures two costs of uploading player data: sealing the body into its encrypted JSON envelope,
 * and posting a sealed body to a local HTTP server until the reply is in. Both use the same
 * generated player document. The round trip seals it before timing starts, so the two figures
 * don't overlap.
 */
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "engine/web/web_client.h"
#include "framework/body_cipher.h"
#include "support/loopback_http_server.h"

namespace {

// A player-data-sized body: the saved tree of a player some hundred levels in (about 12 KB).
std::string PlayerDataBody() {
  nlohmann::ordered_json data;
  data["userId"] = 123456;
  data["clientId"] = "android_11_kvguest_googleplay_10012_quillmoor";
  data["authorCode"] = "0123456789abcdef0123456789abcdef";
  auto& d = data["base_geme_data"];
  d["version"] = 4821;
  d["coin"] = 12840;
  d["energy"] = 30;
  // These 300 entries make up most of the text; push_back turns the missing key into an array on
  // first use.
  for (int i = 0; i < 300; ++i) d["passedLevels"].push_back({{"level", i}, {"stars", 3}, {"time", 1767225600 + i}});
  for (int i = 0; i < 40; ++i) d["shippedOrders"].push_back("order-" + std::to_string(100000 + i));
  return data.dump();
}

void BM_EnvelopeSeal(benchmark::State& state) {
  std::string body = PlayerDataBody();
  for (auto _ : state) {
    auto sealed = Nivra::BodyCipher::EncryptToBase64(body, "Qm9zPi5sJk0mGl7u", "Qm9zPi5sJk0mGl7u");
    std::string envelope = nlohmann::json{{"secret", *sealed}}.dump();
    benchmark::DoNotOptimize(envelope);
  }
  // Throughput counts the plain body's bytes, not the longer Base64 envelope.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
  state.counters["body_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_EnvelopeSeal);

// One POST of a sealed player-data body to a loopback server and its reply, the client polled the
// way the frame polls it.
void BM_LoopbackRoundTrip(benchmark::State& state) {
  qmtest::LoopbackHttpServer server;
  // Answers with a fixed reply and never opens the envelope, so no decryption enters the time.
  server.server().Post("/api/quillmoor/update_base_game_data", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"code\":0,\"data\":null}", "application/json");
  });
  server.Start();
  std::string body = nlohmann::json{{"secret", *Nivra::BodyCipher::EncryptToBase64(PlayerDataBody(), "Qm9zPi5sJk0mGl7u",
                                                                                   "Qm9zPi5sJk0mGl7u")}}
                         .dump();
  for (auto _ : state) {
    // A request holds its own done state and result, so each pass makes a new one.
    auto r = std::make_shared<engine::WebRequest>();
    r->url = server.Url("/api/quillmoor/update_base_game_data");
    r->method = engine::WebMethod::POST;
    r->body = body;
    r->timeoutSeconds = 30;
    r->AddHeader("Content-Type", "application/json; charset=UTF-8");
    // The polling that follows spins without sleeping, so the time isn't rounded up to whole
    // frames.
    engine::WebClient::Get().Send(r);
    while (!r->isDone()) engine::WebClient::Get().Poll();
    if (r->result() != engine::WebResult::Success) state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
