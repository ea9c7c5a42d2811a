// The clipboard of the plugin library: fixed-size binary records under the
// library's own named formats (banks, programs, section records, effect
// programs) and plain text for the text controls. CTgxClipboard copies bytes;
// the records and their formats belong to their owners.
//
// Calling order, as on every desktop clipboard: copying is Open, Empty,
// SetData or SetText, Close; pasting is Open (or only IsFormatAvailable, to
// enable a menu item), GetData or GetText, Close.
//
// The bytes live in a back end. The default one keeps them in memory for the
// process (what one editor copies another pastes); the platform layer
// installs the desktop's clipboard with TgxSetClipboardBackend, and tests may
// install their own.
#pragma once

#include <cstdint>
#include <vector>

class CTgxWindow;

// The format of plain text (UTF-8, without its terminator on the back end).
constexpr uint32_t kTgxClipboardText = 1;
// Registered formats get identifiers from here up.
constexpr uint32_t kTgxClipboardFirstRegistered = 0xC000;

// Where the clipboard keeps its contents. Every operation answers false (0)
// when it fails; none of them throws.
class ITgxClipboardBackend
{
public:
    virtual ~ITgxClipboardBackend() = default;
    // Opens the clipboard for owner (may be null); false while it is open.
    virtual bool Open(const CTgxWindow* owner) = 0;
    // False when it was not open.
    virtual bool Close() = 0;
    // Drops every format; the opener becomes the owner. False when not open.
    virtual bool Empty() = 0;
    // The same name (compared without case) always gives the same identifier.
    virtual uint32_t RegisterFormat(const char* name) = 0;
    virtual bool IsFormatAvailable(uint32_t format) = 0;
    // Puts a copy of the bytes under the format; only between Empty and Close.
    virtual bool SetData(uint32_t format, const void* data, uint32_t bytes) = 0;
    // The bytes under the format; only while open. False when there are none.
    virtual bool GetData(uint32_t format, std::vector<uint8_t>* out) = 0;
};

// Installs a back end (null: the process's own memory clipboard again) and
// returns the previous one (null for the memory clipboard).
ITgxClipboardBackend* TgxSetClipboardBackend(ITgxClipboardBackend* backend);
// The back end in use.
ITgxClipboardBackend* TgxGetClipboardBackend();

class CTgxClipboard
{
public:
    CTgxClipboard() = default;
    virtual ~CTgxClipboard() = default;

    bool Open(const CTgxWindow* owner);
    bool Close();
    bool Empty();
    // 0 for a null or empty name.
    uint32_t RegisterFormat(const char* name);
    bool IsFormatAvailable(uint32_t format);
    // A copy of exactly `bytes` bytes under the format.
    bool SetData(uint32_t format, const void* data, uint32_t bytes);
    // The text (invalid UTF-8 replaced) as plain text; an empty string is
    // stored as nothing but its terminator.
    bool SetText(const char* text);
    // Exactly `bytes` bytes of the format into buffer. A block of another size
    // than the record asked for is refused and the buffer left untouched.
    bool GetData(uint32_t format, void* buffer, uint32_t bytes);
    // The plain text into buffer, always terminated: at most bytes - 1 bytes,
    // cut on a character boundary and at the text's first terminator.
    bool GetText(char* buffer, uint32_t bytes);
};
