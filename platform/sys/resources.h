// Resources compiled into a library: images, MIDI phrases and preset data,
// looked up by type and name (ASCII case-insensitive) or by number.
#pragma once

#include <cstddef>
#include <string_view>

namespace brevilon::sys {

struct ResourceEntry
{
    const char* type;            // e.g. "PNG", "MIDI", "AFxB"
    const char* name;            // empty when the resource only has a number
    int id;                      // -1 when the resource only has a name
    const unsigned char* data;
    std::size_t size;
};

struct ResourceTable
{
    const ResourceEntry* entries = nullptr;
    std::size_t count = 0;
};

struct ResourceData
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    explicit operator bool() const { return data != nullptr; }
};

// Name lookup; a name of the form "#123" looks the number up instead.
ResourceData FindResource(const ResourceTable& table, std::string_view type, std::string_view name);
ResourceData FindResource(const ResourceTable& table, std::string_view type, int id);

// The table linked into the current module (plugin library or test program).
// Each module links exactly one generated table that defines it.
const ResourceTable& ModuleResources();

}  // namespace brevilon::sys
