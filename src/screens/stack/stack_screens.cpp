#include "screens/stack/stack_screens.h"

void StackScreens::Register() {
}
