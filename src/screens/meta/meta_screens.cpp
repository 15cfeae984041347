#include "screens/meta/meta_screens.h"

void MetaScreens::Register() {
}
