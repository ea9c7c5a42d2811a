// What other programs hand us through the desktop: the text/uri-list of a
// file drop and the blocks on the clipboard. A uri-list becomes file items
// whose paths are whole, terminated and absolute, numbered in order; the
// files it names come back the same when written out as a list again. A
// clipboard block is pasted only as a record of exactly its size (any other
// size leaves the buffer untouched), and text always arrives terminated,
// valid UTF-8 and a prefix of what was copied.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/TgxClipboard.h"
#include "framework/TgxDropData.h"
#include "framework/TgxUtf8.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<std::string> FilesOf(const CTgxDropData& data, int32_t from)
{
    std::vector<std::string> files;
    char path[kTgxDropPathSize];
    for (int32_t i = from; i < data.GetCount(); ++i)
    {
        FUZZ_CHECK(data.GetFormat(i) == kTgxDropFile, "a uri-list gave an item that is no file");
        FUZZ_CHECK(data.GetFilePath(i, path, sizeof path), "a file item has no path");
        const size_t length = strnlen(path, sizeof path);
        FUZZ_CHECK(length > 0 && length < sizeof path, "a path is empty or unterminated");
        FUZZ_CHECK(path[0] == '/', "a path is not absolute");
        FUZZ_CHECK(data.GetItem(i)->index == i, "files are not numbered in order");
        // A small buffer gets a terminated start of the path.
        char small[8];
        std::memset(small, 'x', sizeof small);
        FUZZ_CHECK(data.GetFilePath(i, small, sizeof small), "a short buffer is refused");
        FUZZ_CHECK(std::memchr(small, '\0', sizeof small) != nullptr, "a short buffer is left unterminated");
        FUZZ_CHECK(std::strncmp(small, path, std::strlen(small)) == 0, "a short buffer holds something else");
        files.emplace_back(path, length);
    }
    return files;
}

std::string AsUriList(const std::vector<std::string>& files)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const std::string& file : files)
    {
        out += "file://";
        for (const unsigned char c : file)
        {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
            if (plain)
                out += static_cast<char>(c);
            else
            {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        out += "\r\n";
    }
    return out;
}

void UriList(const uint8_t* bytes, size_t size)
{
    CTgxDropData data(true);
    data.AddItem(7, bytes, 0, -1);  // something before the files
    const int32_t added = TgxAddUriList(reinterpret_cast<const char*>(bytes), size, &data);
    FUZZ_CHECK(added >= 0 && data.GetCount() == 1 + added, "the count of files added is wrong");
    const std::vector<std::string> files = FilesOf(data, 1);

    CTgxDropData again;
    const std::string list = AsUriList(files);
    FUZZ_CHECK(TgxAddUriList(list.data(), list.size(), &again) == added, "written out again, files went missing");
    FUZZ_CHECK(FilesOf(again, 0) == files, "written out again, the files differ");
}

void Clipboard(const uint8_t* bytes, size_t size)
{
    brevilon::fuzz::ByteReader reader(bytes, size);
    const uint32_t textRoom = reader.Word() % 512;
    CTgxClipboard clipboard;
    const uint32_t format = clipboard.RegisterFormat("Fuzz Record");
    const auto length = static_cast<uint32_t>(size);

    // The block as a record, and as plain text from another program.
    FUZZ_CHECK(clipboard.Open(nullptr) && clipboard.Empty(), "the clipboard does not open");
    FUZZ_CHECK(clipboard.SetData(format, bytes, length), "a block is not taken");
    FUZZ_CHECK(TgxGetClipboardBackend()->SetData(kTgxClipboardText, bytes, length), "text is not taken");
    FUZZ_CHECK(clipboard.Close(), "the clipboard does not close");

    FUZZ_CHECK(clipboard.Open(nullptr), "the clipboard does not open to paste");
    std::vector<uint8_t> record(size + 1, 0xA5);
    FUZZ_CHECK(clipboard.GetData(format, record.data(), length), "a record of the block's size is refused");
    FUZZ_CHECK(size == 0 || std::memcmp(record.data(), bytes, size) == 0, "the record differs from the block");
    for (const uint32_t other : {length + 1, length ? length - 1 : 1u})
    {
        std::vector<uint8_t> untouched(other, 0x5A);
        FUZZ_CHECK(!clipboard.GetData(format, untouched.data(), other), "a record of another size is taken");
        FUZZ_CHECK(untouched == std::vector<uint8_t>(other, 0x5A), "a refused paste changed the buffer");
    }

    std::string copied(reinterpret_cast<const char*>(bytes), size);
    copied = TgxUtf8Clean(copied.substr(0, copied.find('\0')));
    std::vector<char> text(textRoom + 1, 'x');
    FUZZ_CHECK(clipboard.GetText(text.data(), textRoom + 1), "text is refused");
    const size_t got = strnlen(text.data(), text.size());
    FUZZ_CHECK(got <= textRoom, "text arrives unterminated");
    const std::string pasted(text.data(), got);
    FUZZ_CHECK(TgxUtf8Clean(pasted) == pasted, "pasted text is not valid UTF-8");
    FUZZ_CHECK(copied.compare(0, got, pasted) == 0, "pasted text is not the start of the copied text");
    FUZZ_CHECK(got == copied.size() || copied.size() > textRoom, "text that fits arrives cut");
    FUZZ_CHECK(clipboard.Close(), "the clipboard does not close after pasting");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UriList(data, size);
    Clipboard(data, size);
    return 0;
}
