// Review pictures of the skin art, written by the tests into the build tree:
// a contact sheet of every picture, and the pages as a player would see them
// (backgrounds with every control's picture at its place).
#pragma once

#include <string>

namespace brevilon::test {

// Each answers whether the file was written.
bool WriteContactSheet(const std::string& path);
bool WriteEditPageComposite(const std::string& path, int frameSeed);
bool WriteGlobalPageComposite(const std::string& path);
bool WriteEffectPanelsComposite(const std::string& path);

}  // namespace brevilon::test
