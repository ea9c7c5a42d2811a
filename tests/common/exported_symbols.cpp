/*
 * Runs nm on a shared library and collects the names of its defined dynamic symbols, without
 * version suffixes, into a sorted set. The set is empty when the pipe cannot be opened.
 */
#include "tests/common/exported_symbols.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace brevilon::test {

std::set<std::string> ExportedSymbols(const std::string& library)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe.get()))
    {
        std::istringstream in(line);
        std::string address, kind, name;
        if (!(in >> address >> kind >> name))
            continue;
        // Version-definition entries (kind 'A') are not symbols.
        if (kind == "A")
            continue;
        // A versioned name such as "name@@VER" keeps only "name", so two versions of one symbol
        // count once.
        const auto at = name.find('@');
        names.insert(at == std::string::npos ? name : name.substr(0, at));
    }
    return names;
}

}  // namespace brevilon::test
