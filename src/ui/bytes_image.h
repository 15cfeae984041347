#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

// Template data: pictures named for objects. Nothing acts on it.
class BytesImage : public engine::Component {
 public:
  struct Info {
    bool seqAlpha = false;
    engine::Ref<engine::Object> obj;
    std::string image;
    std::string pname;
  };

  std::vector<Info> infos;
};
