// Texts the bridge gives its host: 8-bit text read as UTF-8 and written as
// UTF-16 into the host's 128-unit strings.
#pragma once

#include <string_view>

#include "pluginterfaces/vst/vsttypes.h"

namespace trov::vst3wrapper {

// Writes `text` into `out` (String128: 127 units and the terminating zero).
// Longer texts are cut at 127 units, never inside a surrogate pair; bytes
// that are not UTF-8 become U+FFFD.
void CopyUtf8ToString128(std::string_view text, Steinberg::Vst::String128 out);

}  // namespace trov::vst3wrapper
