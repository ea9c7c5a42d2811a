#include "plugin/VQ6EditorLink.h"

#include <mutex>

namespace VQ6 {
namespace {

std::mutex g_partsMutex;
VQ6EditorParts g_parts;

}  // namespace

void SetVQ6EditorParts(const VQ6EditorParts* parts)
{
    std::lock_guard<std::mutex> lock(g_partsMutex);
    g_parts = parts ? *parts : VQ6EditorParts{};
}

VQ6EditorParts GetVQ6EditorParts()
{
    std::lock_guard<std::mutex> lock(g_partsMutex);
    return g_parts;
}

}  // namespace VQ6
