// The plugin's skin functions over the skin bitmap set.

#include "editor/skin_parts.h"

#include "editor/skin_bitmap_set.h"

namespace VQ6 {

namespace {

bool AcquireSkinsForInstance()
{
    return ReserveSkinBitmaps() != nullptr;
}

void ReleaseSkinsOfInstance()
{
    ReleaseSkinBitmaps();
}

}  // namespace

void ProvideSkinParts(VQ6EditorParts* parts)
{
    if (!parts)
        return;
    parts->acquireSkins = AcquireSkinsForInstance;
    parts->releaseSkins = ReleaseSkinsOfInstance;
}

}  // namespace VQ6
