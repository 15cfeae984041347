#include "screens/meta/top_bar_state.h"

namespace TopBarState {

// The shell's top bar is not on this branch yet: the states have nowhere to go.
void Push(const std::string&, int, bool) {}
void Pop(const std::string&, bool) {}
void Switch(const std::string&, int, bool) {}

}  // namespace TopBarState
