// What a shared library exports, read with nm.
#pragma once

#include <set>
#include <string>

namespace brevilon::test {

// Names of the defined dynamic symbols of `library` (functions and data).
std::set<std::string> ExportedSymbols(const std::string& library);

}  // namespace brevilon::test
