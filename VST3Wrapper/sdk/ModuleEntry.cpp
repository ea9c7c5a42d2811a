// The module's entry and exit on Linux: hosts call ModuleEntry with the
// library's handle after loading it and ModuleExit before unloading it, in
// pairs; InitDll and ExitDll are the older names of the same calls.
#include <atomic>

#include "pluginterfaces/base/fplatform.h"

namespace {

std::atomic<int> g_moduleUsers{0};
void* g_moduleHandle = nullptr;

}  // namespace

extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle)
{
    if (g_moduleUsers.fetch_add(1) == 0)
        g_moduleHandle = sharedLibraryHandle;
    return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    int users = g_moduleUsers.load();
    while (users > 0 && !g_moduleUsers.compare_exchange_weak(users, users - 1))
    {
    }
    if (users == 1)
        g_moduleHandle = nullptr;
    // An exit without a matching entry is refused.
    return users > 0;
}

SMTG_EXPORT_SYMBOL bool InitDll()
{
    return ModuleEntry(nullptr);
}

SMTG_EXPORT_SYMBOL bool ExitDll()
{
    return ModuleExit();
}

}  // extern "C"
