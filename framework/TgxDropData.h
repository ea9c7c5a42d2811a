// What is dragged onto a framework window: a list of items, each either a
// file (format kTgxDropFile, with its full path) or a block of raw bytes under
// a format. One CTgxDropData is built for one enter, over or drop call and
// lives until the listener returns.
//
// On X11 files arrive as a text/uri-list from the drag source, another
// program: TgxAddUriList takes it apart, keeps local file URIs only,
// percent-decodes them and skips (never cuts) a path that does not fit an
// item. The drag token, the modifier bits and the effect numbers of the drag
// listener calls are here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The format of a file item.
constexpr int32_t kTgxDropFile = 15;
// Room for a path in an item, with its terminator.
constexpr int32_t kTgxDropPathSize = 1024;

struct TgxDropItem
{
    int32_t format = 0;
    // The item's bytes (null for a file); owned by the drop data's source.
    const void* data = nullptr;
    int32_t size = 0;
    // The file's number in the drop, or the item's position in the list.
    int32_t index = 0;
    char path[kTgxDropPathSize] = {};
};

class CTgxDropData
{
public:
    explicit CTgxDropData(bool isDrop = false) : m_isDrop(isDrop) {}

    // Appends an item; an index of -1 becomes the item's position in the list.
    void AddItem(int32_t format, const void* data, int32_t size, int32_t index);
    // Appends a file item; false (nothing added) for a path that does not fit.
    bool AddFile(const char* path, size_t length, int32_t index);
    int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
    // The item's format, 0 when i is out of range.
    int32_t GetFormat(int32_t i) const;
    // The item's path into out (at most length - 1 bytes, always terminated);
    // false when i is out of range or out cannot hold anything.
    bool GetFilePath(int32_t i, char* out, int32_t length) const;
    const TgxDropItem* GetItem(int32_t i) const;
    bool IsDrop() const { return m_isDrop; }

private:
    bool m_isDrop;
    std::vector<TgxDropItem> m_items;
};

// Appends the local files of a text/uri-list (lines split by CR LF or LF,
// '#' lines are comments) as file items numbered from the data's current
// count; answers how many were added. Entries that are not file URIs on this
// host, carry a broken escape or an encoded NUL, or whose path does not fit
// are skipped.
int32_t TgxAddUriList(const char* text, size_t length, CTgxDropData* data);

// Modifier bits of a drag (bit 0 Shift, bit 1 Ctrl, bit 2 Alt) from an X
// pointer state.
int32_t TgxDropModifiersOfState(unsigned int state);

// Drag effects as the listeners set them.
enum : int32_t
{
    kTgxDropEffectNone = 0,
    kTgxDropEffectMove = 1,
    kTgxDropEffectCopy = 2,
    kTgxDropEffectLink = 3,
};
// An effect the listener set, made one of the four (anything else is none).
int32_t TgxDropEffectOf(int32_t effect);

// The process-wide drag token passed to every drag listener call: exists
// while the count of initialisations is above zero.
bool TgxDropInitialize();
// Ends one initialisation; false (and nothing changes) when none is left.
bool TgxDropUninitialize();
void* TgxDropToken();
