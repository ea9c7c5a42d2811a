/*
 * Looks resources up in a ResourceTable by a linear scan, matching the type and the name without
 * regard to ASCII letter case, or the type and the number. A name made of '#' and digits is parsed
 * and handed to the number lookup. A miss returns a default ResourceData, whose null data tests
 * false.
 */
#include "platform/sys/resources.h"

#include <charconv>

namespace brevilon::sys {
namespace {

// Only 'a' to 'z' are folded to upper case, so bytes outside ASCII must match exactly; strings of
// different lengths never match.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

ResourceData ToData(const ResourceEntry& e)
{
    return ResourceData{e.data, e.size};
}

}  // namespace

ResourceData FindResource(const ResourceTable& table, std::string_view type, std::string_view name)
{
    // "#42" parses to 42 and searches by number. "#4x", or a number too large for int, returns
    // nothing rather than being searched as a name. "#" alone is too short for this branch and is
    // searched as a name. "#-5" parses but is rejected by the number lookup.
    if (name.size() > 1 && name[0] == '#')
    {
        int id = 0;
        const char* first = name.data() + 1;
        const char* last = name.data() + name.size();
        auto [end, ec] = std::from_chars(first, last, id);
        if (ec == std::errc() && end == last)
            return FindResource(table, type, id);
        return {};
    }
    // Entries that only have a number store an empty name, so they can never be found through this
    // path.
    if (name.empty())
        return {};
    for (std::size_t i = 0; i < table.count; ++i)
    {
        const ResourceEntry& e = table.entries[i];
        if (EqualsIgnoringAsciiCase(e.type, type) && EqualsIgnoringAsciiCase(e.name, name))
            return ToData(e);
    }
    return {};
}

ResourceData FindResource(const ResourceTable& table, std::string_view type, int id)
{
    // Entries that only have a name store -1, so rejecting every negative id keeps them from ever
    // matching.
    if (id < 0)
        return {};
    for (std::size_t i = 0; i < table.count; ++i)
    {
        const ResourceEntry& e = table.entries[i];
        if (e.id == id && EqualsIgnoringAsciiCase(e.type, type))
            return ToData(e);
    }
    return {};
}

}  // namespace brevilon::sys
