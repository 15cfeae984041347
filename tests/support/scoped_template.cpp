/*
 * Swaps the template at a path for one scope and puts the earlier state back at the end.
 */
#include "support/scoped_template.h"

namespace qmtest {

ScopedTemplate::ScopedTemplate(std::string path, std::function<engine::GameObject*(engine::Transform* parent)> build)
    : path_(std::move(path)) {
  // Copied before the path changes; an empty previous_ tells the destructor to unregister.
  if (const engine::Template* old = engine::Resources::Load(path_)) previous_ = *old;
  if (build) {
    engine::Resources::RegisterTemplate(path_, std::move(build));
  } else {
    engine::Resources::UnregisterTemplate(path_);
  }
}

ScopedTemplate::~ScopedTemplate() {
  if (previous_) {
    engine::Resources::RegisterTemplate(path_, std::move(previous_->build));
  } else {
    engine::Resources::UnregisterTemplate(path_);
  }
}

}  // namespace qmtest
