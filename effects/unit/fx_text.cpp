#include "effects/unit/fx_text.h"

#include <cstring>

namespace trov::z7163 {

void FxCopyText(char* dst, const char* src, size_t maxBytes)
{
    if (!dst)
        return;
    size_t n = src ? strnlen(src, maxBytes) : 0;
    // A continuation byte right after the cut means the cut is inside a
    // character: drop that character's leading bytes too.
    if (n == maxBytes && src[n] != '\0')
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
            --n;
    if (n > 0)
        std::memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace trov::z7163
