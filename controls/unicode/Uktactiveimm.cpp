// The input-method server binding: the class is looked up in the class registry, which holds no such
// server here.
#include "controls/unicode/Uktactiveimm.h"

const TGUID LIBID_ActiveIMM = {0x4955DD30, 0xB159, 0x11D0, {0x8F, 0xCF, 0x00, 0xAA, 0x00, 0x6B, 0xCC, 0x59}};
const TGUID IID_IActiveIMMApp = {0x08C0E040, 0x62D1, 0x11D1, {0x93, 0x26, 0x00, 0x60, 0xB0, 0x67, 0xB8, 0x6E}};
const TGUID CLASS_CActiveIMM = {0x4955DD33, 0xB159, 0x11D0, {0x8F, 0xCF, 0x00, 0xAA, 0x00, 0x6B, 0xCC, 0x59}};

namespace {
std::unique_ptr<IActiveIMMApp> ImmService;
}

std::unique_ptr<IActiveIMMApp> CoCActiveIMM::Create()
{
    // The class registry holds no server objects: creating one fails as for any unregistered class.
    throw EOleSysError("Class not registered");
}

bool EnsureActiveIMM()
{
    if (ImmService)
        return true;
    if (!ClassIsRegistered(CLASS_CActiveIMM))
        return false;
    try {
        ImmService = CoCActiveIMM::Create();
        ImmService->Activate(true);
        return true;
    } catch (const Exception&) {
        ImmService.reset();
        return false;
    }
}
