#pragma once

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"

// A dialog bound to its typed view holder T: the dialog base hands it the view when it wakes, and
// then finds the open and close clips. A view of another class leaves View() none, without error.
template <class T>
class GameViewDialogBase : public GameDialogBase, public IViewControllerOf<T>, public IViewController {
 public:
  void SetView(ViewBase* view) override { SetView(dynamic_cast<T*>(view)); }
  void SetView(T* view) override { _typedView = view; }
  T* View() const { return _typedView.Get(); }

 private:
  engine::Ref<T> _typedView;
};
