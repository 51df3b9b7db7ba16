// The input-method server binding of the kit. The desktop's input methods reach every control through
// the framework (committed text arrives as wide characters); the separate, registered input-method server
// that the wide rich edit would switch its windows to does not exist on this system, so its class reports
// as not registered and every caller takes its plain road.
#pragma once

#include "controls/unicode/Uktclasses.h"
#include "framework/core/SysUtils.h"

#include <memory>

VD_DECLARE_EXCEPTION(EOleSysError, Exception);

extern const TGUID LIBID_ActiveIMM;
extern const TGUID IID_IActiveIMMApp;
extern const TGUID CLASS_CActiveIMM;

// The part of the server's application interface that the kit uses.
class IActiveIMMApp {
public:
    virtual ~IActiveIMMApp() = default;
    virtual Integer Activate(bool restoreLayout) = 0;
    virtual Integer Deactivate() = 0;
};

class CoCActiveIMM {
public:
    // The server's object; an unregistered class raises EOleSysError "Class not registered".
    static std::unique_ptr<IActiveIMMApp> Create();
};

// Whether the server runs for this process: started (and activated) on the first call when its class is
// registered; false when it is not or when starting it fails (nothing is raised).
bool EnsureActiveIMM();
