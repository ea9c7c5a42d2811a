// Which sound library the plugin object owns. Until the preset scan is part
// of the build, the plugin starts with an empty library: no sounds, one
// program for the host.
#include "plugin/VQ6SoundLibrary.h"

#include <new>

namespace trov::z7163 {

SoundDatasource* CreateSoundLibrary()
{
    return new (std::nothrow) SoundDatasource();
}

}  // namespace trov::z7163
