// Copying texts into the fixed fields and caller buffers of the effect unit.
#pragma once

#include <cstddef>

namespace trov::z7163 {

// Copies at most maxBytes bytes of src into dst and terminates it there
// (dst takes maxBytes + 1 bytes). A cut never splits a UTF-8 sequence. A
// null src copies an empty text; a null dst does nothing.
void FxCopyText(char* dst, const char* src, size_t maxBytes);

}  // namespace trov::z7163
