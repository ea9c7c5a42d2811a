/*
 * Collects dragged items, turns an X11 text/uri-list into file items, maps X pointer state to
 * modifier bits, limits drag effects to the known four, and keeps a counted process-wide token.
 * TgxAddUriList splits the list into lines, PathOfUri decodes each file URI, and AddFile copies
 * the path into a new item, which GetItem, GetFormat and GetFilePath read back by position. The
 * token count is guarded by one mutex, so the three token functions may be called from any thread.
 */
#include "framework/TgxDropData.h"

#include <X11/X.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

void CTgxDropData::AddItem(int32_t format, const void* data, int32_t size, int32_t index)
{
    TgxDropItem item;
    item.format = format;
    item.data = data;
    item.size = std::max<int32_t>(size, 0);
    // The index is taken before push_back, so -1 becomes the item's own position: with 3 items
    // already present it becomes 3.
    item.index = index == -1 ? GetCount() : index;
    m_items.push_back(item);
}

bool CTgxDropData::AddFile(const char* path, size_t length, int32_t index)
{
    // The largest accepted length is 1023, leaving room for the terminator; an embedded NUL is
    // refused because GetFilePath reads the path back with strlen.
    if (!path || length == 0 || length >= static_cast<size_t>(kTgxDropPathSize) || std::memchr(path, 0, length))
        return false;
    // The check above runs first, so a refused path never leaves an item without its path.
    AddItem(kTgxDropFile, nullptr, 0, index);
    std::memcpy(m_items.back().path, path, length);
    m_items.back().path[length] = '\0';
    return true;
}

const TgxDropItem* CTgxDropData::GetItem(int32_t i) const
{
    return i >= 0 && i < GetCount() ? &m_items[static_cast<size_t>(i)] : nullptr;
}

int32_t CTgxDropData::GetFormat(int32_t i) const
{
    const TgxDropItem* item = GetItem(i);
    return item ? item->format : 0;
}

bool CTgxDropData::GetFilePath(int32_t i, char* out, int32_t length) const
{
    const TgxDropItem* item = GetItem(i);
    if (!item || !out || length <= 0)
        return false;
    // A 10-byte path read into an 8-byte buffer gives its first 7 bytes plus the terminator.
    const size_t n = std::min(std::strlen(item->path), static_cast<size_t>(length - 1));
    std::memcpy(out, item->path, n);
    out[n] = '\0';
    return true;
}

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

// The local path of one URI, or false.
bool PathOfUri(std::string_view uri, std::string* path)
{
    if (!StartsWithNoCase(uri, "file://"))
        return false;
    uri.remove_prefix(7);
    // The host part: empty or localhost only.
    const size_t slash = uri.find('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view host = uri.substr(0, slash);
    // The size check and the prefix test together accept exactly "localhost" in any case;
    // "localhost.lan" is refused.
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost")))
        return false;
    // The slash is kept, so every decoded path begins with '/'.
    uri.remove_prefix(slash);
    path->clear();
    for (size_t i = 0; i < uri.size(); ++i)
    {
        const char c = uri[i];
        // A query or fragment ends the path.
        if (c == '?' || c == '#')
            break;
        if (c != '%')
        {
            path->push_back(c);
            continue;
        }
        // Two hex digits must follow '%'; a trailing "%4" makes the whole entry fail.
        if (i + 2 >= uri.size())
            return false;
        const int hi = HexValue(uri[i + 1]);
        const int lo = HexValue(uri[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        const char decoded = static_cast<char>(hi * 16 + lo);
        // An encoded NUL is refused because the path is later handled as a C string.
        if (decoded == '\0')
            return false;
        path->push_back(decoded);
        i += 2;
    }
    return path->size() > 1 || (path->size() == 1 && (*path)[0] == '/');
}

}  // namespace

int32_t TgxAddUriList(const char* text, size_t length, CTgxDropData* data)
{
    if (!text || !data)
        return 0;
    std::string_view rest(text, length);
    int32_t added = 0;
    std::string path;
    while (!rest.empty())
    {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Without a newline, substr with npos takes all that remains as the last line.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A NUL ends the list (some sources terminate it).
        if (const size_t nul = line.find('\0'); nul != std::string_view::npos)
        {
            line = line.substr(0, nul);
            rest = {};
        }
        if (line.empty() || line.front() == '#')
            continue;
        // Numbering from GetCount keeps each file's index equal to its position; a path that
        // AddFile refuses is skipped and not counted.
        if (PathOfUri(line, &path) && data->AddFile(path.data(), path.size(), data->GetCount()))
            ++added;
    }
    return added;
}

int32_t TgxDropModifiersOfState(unsigned int state)
{
    int32_t modifiers = 0;
    if (state & ShiftMask)
        modifiers |= 1;
    if (state & ControlMask)
        modifiers |= 2;
    if (state & Mod1Mask)
        modifiers |= 4;
    return modifiers;
}

int32_t TgxDropEffectOf(int32_t effect)
{
    // Relies on Move, Copy and Link being 1 to 3: -1 or 7 gives None.
    return effect >= kTgxDropEffectMove && effect <= kTgxDropEffectLink ? effect : kTgxDropEffectNone;
}

namespace {

std::mutex g_tokenMutex;
int g_tokenCount = 0;
// Only the address is used, as a non-null token while the count is above zero.
char g_token;

}  // namespace

bool TgxDropInitialize()
{
    std::lock_guard lock(g_tokenMutex);
    // There is no upper limit; each call is matched by one TgxDropUninitialize before the token
    // turns null again.
    ++g_tokenCount;
    return true;
}

bool TgxDropUninitialize()
{
    std::lock_guard lock(g_tokenMutex);
    // Never below zero: an extra call changes nothing.
    if (g_tokenCount == 0)
        return false;
    --g_tokenCount;
    return true;
}

void* TgxDropToken()
{
    std::lock_guard lock(g_tokenMutex);
    return g_tokenCount > 0 ? &g_token : nullptr;
}
