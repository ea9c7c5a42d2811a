/*
 * Keeps one process-wide copy of the editor parts behind a mutex, so that installing and reading
 * them from any thread sees a whole set, and gives the link's default message box.
 */
#include "plugin/VQ6EditorLink.h"

#include <mutex>

#include "framework/TgxUtil.h"

namespace VQ6 {
namespace {

std::mutex g_partsMutex;
VQ6EditorParts g_parts;

}  // namespace

int32_t IVQ6EditorLink::ShowMessageBox(const char* text, const char* caption, int32_t kind, int32_t icon)
{
    return TgxMessageBox(text, caption, kind, icon);
}

void SetVQ6EditorParts(const VQ6EditorParts* parts)
{
    std::lock_guard<std::mutex> lock(g_partsMutex);
    // Null installs a default set with every member null.
    g_parts = parts ? *parts : VQ6EditorParts{};
}

VQ6EditorParts GetVQ6EditorParts()
{
    std::lock_guard<std::mutex> lock(g_partsMutex);
    return g_parts;
}

}  // namespace VQ6
