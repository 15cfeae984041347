#pragma once

#include <string>

#include "platform/desktop/desktop_native_plugin.h"
#include "server/server_fixture.h"
#include "support/core_scene_test.h"
#include "support/game_server_stand_in.h"

namespace qmtest {

// The game's runtime against our own game server, started afresh for each test on a folder of its
// own: the game's calls go to it once RouteToTheServer() has run.
class GameServerRoundTripTest : public CoreSceneTest {
 protected:
  ~GameServerRoundTripTest() override { DesktopNativePlugin::Get().ResetForTesting(); }

  // As the login stand-in takes it: "http://127.0.0.1:port".
  std::string ServerHost() const { return "http://127.0.0.1:" + std::to_string(fx.server->port()); }
  void RouteToTheServer() { route.To(ServerHost()); }

  ThreadSafeLogRecorder log;
  ServerFixture fx;
  GameServerRoute route;
};

}  // namespace qmtest
