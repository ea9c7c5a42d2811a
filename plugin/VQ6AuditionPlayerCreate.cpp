// Which audition player the plugin object owns. Until the phrase player is
// part of the build, the plugin gets one that never plays.
#include "plugin/VQ6AuditionPlayer.h"

#include <new>

namespace trov::z7163 {

AuditionPlayer* CreateAuditionPlayer()
{
    return new (std::nothrow) AuditionPlayer();
}

}  // namespace trov::z7163
