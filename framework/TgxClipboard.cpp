/*
 * CTgxClipboard passes each call to the back end that Backend() picks: the one installed with
 * TgxSetClipboardBackend, or the in-process MemoryClipboard while none is. MemoryClipboard keeps
 * one map of byte blocks keyed by format, guarded by a mutex, and uses two flags to require the
 * order Open, Empty, SetData, Close. The wrappers check arguments, clean text as UTF-8 and match
 * record sizes exactly. Failures are thrown as message strings, traced with TgxTrace and answered
 * as false.
 */
#include "framework/TgxClipboard.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "framework/TgxUtf8.h"
#include "framework/TgxUtil.h"

namespace {

// The process's own clipboard: what one editor copies, another pastes.
class MemoryClipboard : public ITgxClipboardBackend
{
public:
    // A second Open before Close fails, so there is one opener at a time. Every Open clears
    // m_bEmptied, so writing needs a fresh Empty.
    bool Open(const CTgxWindow* owner) override
    {
        std::lock_guard lock(m_mutex);
        if (m_bOpen)
            return false;
        m_bOpen = true;
        m_bEmptied = false;
        (void)owner;
        return true;
    }
    // The blocks outlive Close, so a later Open can paste them; only the open state is reset.
    bool Close() override
    {
        std::lock_guard lock(m_mutex);
        const bool was = m_bOpen;
        m_bOpen = false;
        m_bEmptied = false;
        return was;
    }
    bool Empty() override
    {
        std::lock_guard lock(m_mutex);
        if (!m_bOpen)
            return false;
        m_blocks.clear();
        m_bEmptied = true;
        return true;
    }
    // Only ASCII letters are lowered, so "Bank" and "bank" share one identifier. Identifiers
    // follow registration order and are never released: the first name gets 0xC000, the second
    // 0xC001.
    uint32_t RegisterFormat(const char* name) override
    {
        std::lock_guard lock(m_mutex);
        std::string key(name);
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        auto it = m_formats.find(key);
        if (it == m_formats.end())
            it = m_formats.emplace(key, kTgxClipboardFirstRegistered + static_cast<uint32_t>(m_formats.size())).first;
        return it->second;
    }
    // Unlike GetData, this answers without Open.
    bool IsFormatAvailable(uint32_t format) override
    {
        std::lock_guard lock(m_mutex);
        return m_blocks.count(format) != 0;
    }
    bool SetData(uint32_t format, const void* data, uint32_t bytes) override
    {
        std::lock_guard lock(m_mutex);
        // Writes need Empty in this same opening; a second SetData for a format replaces its
        // block.
        if (!m_bOpen || !m_bEmptied)
            return false;
        const auto* p = static_cast<const uint8_t*>(data);
        m_blocks[format].assign(p, p + bytes);
        return true;
    }
    bool GetData(uint32_t format, std::vector<uint8_t>* out) override
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_blocks.find(format);
        if (!m_bOpen || it == m_blocks.end())
            return false;
        *out = it->second;
        return true;
    }

private:
    // Each method takes this lock, so calls from several threads serialize, but the open state is
    // shared by the whole process.
    std::mutex m_mutex;
    bool m_bOpen = false;
    bool m_bEmptied = false;
    std::map<std::string, uint32_t> m_formats;
    std::map<uint32_t, std::vector<uint8_t>> m_blocks;
};

MemoryClipboard g_memoryClipboard;
// Atomic so that installing and reading race-free; null selects g_memoryClipboard.
std::atomic<ITgxClipboardBackend*> g_backend{nullptr};

ITgxClipboardBackend& Backend()
{
    ITgxClipboardBackend* backend = g_backend.load();
    return backend ? *backend : g_memoryClipboard;
}

}  // namespace

// Ownership of either pointer stays with the caller.
ITgxClipboardBackend* TgxSetClipboardBackend(ITgxClipboardBackend* backend)
{
    return g_backend.exchange(backend);
}

// Unlike TgxSetClipboardBackend, this gives the memory clipboard's address rather than null.
ITgxClipboardBackend* TgxGetClipboardBackend()
{
    return &Backend();
}

bool CTgxClipboard::Open(const CTgxWindow* owner)
{
    return Backend().Open(owner);
}

bool CTgxClipboard::Close()
{
    return Backend().Close();
}

bool CTgxClipboard::Empty()
{
    return Backend().Empty();
}

uint32_t CTgxClipboard::RegisterFormat(const char* name)
{
    // 0 never collides with a real format: text is 1 and registered formats start at 0xC000.
    if (!name || !*name)
        return 0;
    return Backend().RegisterFormat(name);
}

bool CTgxClipboard::IsFormatAvailable(uint32_t format)
{
    return Backend().IsFormatAvailable(format);
}

bool CTgxClipboard::SetData(uint32_t format, const void* data, uint32_t bytes)
{
    try
    {
        // Null data with 0 bytes passes and stores an empty block.
        if (!data && bytes > 0)
            throw "Failed to allocate memory...";
        if (!Backend().SetData(format, data, bytes))
            throw "Failed to set data to clipboard...";
        return true;
    }
    catch (const char* message)
    {
        TgxTrace("CTgxClipboard::SetData() - %s", message);
        return false;
    }
}

bool CTgxClipboard::SetText(const char* text)
{
    // Null text is treated as empty, which stores a single terminator byte.
    const std::string clean = TgxUtf8Clean(text ? std::string_view(text) : std::string_view());
    try
    {
        // The terminator travels with the text, as plain text has it.
        if (!Backend().SetData(kTgxClipboardText, clean.c_str(), static_cast<uint32_t>(clean.size() + 1)))
            throw "Failed to set data to clipboard...";
        return true;
    }
    catch (const char* message)
    {
        TgxTrace("CTgxClipboard::SetText() - %s", message);
        return false;
    }
}

bool CTgxClipboard::GetData(uint32_t format, void* buffer, uint32_t bytes)
{
    try
    {
        std::vector<uint8_t> block;
        if (!buffer || !Backend().GetData(format, &block))
            throw "Failed to get a handle.";
        // Checked before the copy, so a 130-byte block asked for as a 128-byte record leaves the
        // buffer untouched.
        if (block.size() != bytes)
            throw "The data has another size than the record.";
        if (bytes > 0)
            std::memcpy(buffer, block.data(), bytes);
        return true;
    }
    catch (const char* message)
    {
        TgxTrace("CTgxClipboard::GetData() - %s", message);
        return false;
    }
}

bool CTgxClipboard::GetText(char* buffer, uint32_t bytes)
{
    try
    {
        std::vector<uint8_t> block;
        // A zero-sized buffer is refused because it has no room even for the terminator.
        if (!buffer || bytes == 0 || !Backend().GetData(kTgxClipboardText, &block))
            throw "Failed to get a handle.";
        std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
        // Without a terminator in the block, find gives npos and the whole block is kept.
        text = text.substr(0, text.find('\0'));
        const std::string clean = TgxUtf8Clean(text);
        // One byte is kept back for the terminator, so bytes = 1 yields an empty string.
        const std::string_view fit = TgxUtf8Prefix(clean, bytes - 1, INT32_MAX);
        std::memcpy(buffer, fit.data(), fit.size());
        buffer[fit.size()] = '\0';
        return true;
    }
    catch (const char* message)
    {
        TgxTrace("CTgxClipboard::GetText() - %s", message);
        return false;
    }
}
