#pragma once
// The setup dialog: a modal GTK window, shown before any other window exists, in which the user picks
// the resolution (from the display's modes), full screen, always on top, vertical sync and the
// multisample count. Its rules live in SetupDialogModel; this is only the view.
#include "app/ApplicationSettings.h"

namespace greyfern {

// Shows the dialog on record: 1 after "Run" (the choices written into record), 0 after "Cancel", Esc
// or the close box (record untouched), -1 when no dialog can be shown, e.g. without a display.
int showSetupDialog(ApplicationSettings& record);

}  // namespace greyfern
