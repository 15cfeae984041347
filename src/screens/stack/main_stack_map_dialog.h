/*
 * Binds the shared map dialog to a Stack view type and adds only its template name and resource
 * path.
 */
#pragma once

#include "screens/base/base_map_dialog.h"

class MainStackMapView : public BaseMapView {};

// The Stack level map ("Main_Stack_Map_Dialog").
class MainStackMapDialog : public BaseMapDialog<MainStackMapView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Stack_Map_Dialog";
  static constexpr const char* PATH = "Dialogs/Main_Stack_Map_Dialog";
};
