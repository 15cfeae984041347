/*
 * Lets a test run the Platform component without a device. Two recording objects are installed as
 * the native plug-in, then Platform is created on top, so its native calls end in their logs. Only
 * the first object receives the canned answers; the second starts with none.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "platform/native_plugin.h"
#include "platform/platform.h"

namespace qmtest {

// A plug-in with canned device answers that records every call, and the bridge on top of it.
class FakeNativeObject final : public INativeObject {
 public:
  std::map<std::string, std::string> answers;
  std::vector<std::pair<std::string, std::vector<std::string>>> calls;
  std::string Call(const std::string& method, const std::vector<std::string>& args) override {
    calls.emplace_back(method, args);
    // A method without a canned answer is still recorded and returns an empty string.
    auto it = answers.find(method);
    return it == answers.end() ? std::string() : it->second;
  }
  std::vector<std::vector<std::string>> ArgsOf(const std::string& method) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& [m, a] : calls) {
      if (m == method) out.push_back(a);
    }
    return out;
  }
};

class FakeNativePlatform {
 public:
  explicit FakeNativePlatform(std::map<std::string, std::string> answers) {
    auto a = std::make_unique<FakeNativeObject>();
    auto b = std::make_unique<FakeNativeObject>();
    // Ownership moves into Install below, so the plain pointers are taken first; they do not keep
    // the objects alive.
    agent = a.get();
    activity = b.get();
    agent->answers = std::move(answers);
    NativePlugin::Install(std::move(a), std::move(b));
    platform = engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>();
  }
  ~FakeNativePlatform() { NativePlugin::Install(nullptr, nullptr); }

  FakeNativeObject* agent = nullptr;
  FakeNativeObject* activity = nullptr;
  Platform* platform = nullptr;
};

}  // namespace qmtest
