#pragma once
// The controller's scale settings (ICoreWebView2Controller3), answered by a
// face of its own that records what the program sets and passes everything
// else to the controller.
#include "engine.h"

namespace standin {

// For the controller's QueryInterface: S_OK and a new face in `object` when
// `iid` asks for the scale settings; E_NOINTERFACE otherwise.
HRESULT QueryScaleSettings(ICoreWebView2Controller* controller, REFIID iid, void** object);

}  // namespace standin
