#pragma once

// Anything with its own sorting order (dialogs, floating layers, tutorial highlights); nested canvases
// below it are ordered relative to it.
class IUIOrderAttachable {
 public:
  virtual ~IUIOrderAttachable() = default;
  virtual int SortingOrder() const = 0;
};
