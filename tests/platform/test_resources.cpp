/*
 * Checks lookup in the module's embedded resource table. Type and name match regardless of ASCII
 * case. A name of "#" followed by decimal digits, leading zeros allowed, finds the same entry as
 * that number. Anything not found yields a ResourceData that tests false.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sys/resources.h"

namespace brevilon::sys {
namespace {

std::string Text(ResourceData d)
{
    return d ? std::string(reinterpret_cast<const char*>(d.data), d.size) : std::string("<none>");
}

TEST(Resources, LookupByNameIgnoresAsciiCase)
{
    const ResourceTable& table = ModuleResources();
    struct Case
    {
        const char* type;
        const char* name;
        std::string expected;
    } cases[] = {
        {"PNG", "KNOB", "knob-1x"},
        {"png", "knob", "knob-1x"},
        {"Png", "KNOB_2X", "knob-2x-pixels"},
        {"PNG", "knob_2", "<none>"},
        {"PNG", "knob_2x_", "<none>"},
        {"MIDI", "KNOB", "<none>"},   // right name, wrong type
        {"PNG", "", "<none>"},
        {"AFXB", "#400", std::string("\x00\x01\x02\xff", 4)},
        {"AFxB", "#0400", std::string("\x00\x01\x02\xff", 4)},
        {"AFxB", "#", "<none>"},
        {"AFxB", "#40x", "<none>"},
        {"AFxB", "#-400", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(FindResource(table, c.type, c.name)), c.expected)
            << c.type << " " << c.name;
}

TEST(Resources, LookupByNumberGivesBytesAndSize)
{
    const ResourceTable& table = ModuleResources();
    ResourceData bank = FindResource(table, "afxb", 400);
    ASSERT_TRUE(bank);
    ASSERT_EQ(bank.size, 4u);
    EXPECT_EQ(bank.data[3], 0xff);

    // Presence is what makes ResourceData true, not its size: this entry exists but holds zero
    // bytes.
    ResourceData empty = FindResource(table, "MIDI", 7);
    ASSERT_TRUE(empty);  // an empty file is still a resource
    EXPECT_EQ(empty.size, 0u);

    EXPECT_FALSE(FindResource(table, "AFxB", 401));
    EXPECT_FALSE(FindResource(table, "AFxB", -1));
    EXPECT_FALSE(FindResource(table, "PNG", 400));
}

TEST(Resources, EmptyTableFindsNothing)
{
    // A value-initialised table holds no entries; lookups by name and by number must both come
    // back empty.
    const ResourceTable empty{};
    EXPECT_FALSE(FindResource(empty, "PNG", "KNOB"));
    EXPECT_FALSE(FindResource(empty, "PNG", 1));
}

}  // namespace
}  // namespace brevilon::sys
