#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/resources.h"

namespace qmtest {

// A template registered for the life of this object. The template that had the path before (one a
// start-up registered, or none) is put back afterwards, so a stand-in never outlives its test and a
// test never picks up an earlier test's stand-in under the same path. Without a builder, the path
// has no template while this lives (a test of what happens when one is missing).
class ScopedTemplate {
 public:
  ScopedTemplate(std::string path, std::function<engine::GameObject*(engine::Transform* parent)> build);
  explicit ScopedTemplate(std::string path) : ScopedTemplate(std::move(path), nullptr) {}
  ~ScopedTemplate();
  ScopedTemplate(const ScopedTemplate&) = delete;
  ScopedTemplate& operator=(const ScopedTemplate&) = delete;

 private:
  std::string path_;
  std::optional<engine::Template> previous_;
};

}  // namespace qmtest
