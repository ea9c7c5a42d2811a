#include "framework/TgxPreferences.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "framework/TgxFile.h"
#include "platform/sys/file_replace.h"
#include "platform/sys/folders.h"

namespace {

constexpr const char* kCompanyFolder = "Trov";
constexpr const char* kFileName = "settings.ini";
// A settings file is a few lines; anything larger is not ours to parse or rewrite.
constexpr size_t kMaxFileSize = 1u << 20;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool IsUsableName(const char* name)
{
    if (!name || !name[0])
        return false;
    const std::string_view view(name);
    if (view.find_first_of("=\n\r") != std::string_view::npos)
        return false;
    if (Trim(view).size() != view.size() || view[0] == '#' || view[0] == ';' || view[0] == '[')
        return false;
    return true;
}

// The name and value of a "name=value" line; false for blank lines,
// comments, section headers and lines without '='.
bool SplitLine(std::string_view line, std::string_view* name, std::string_view* value)
{
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[')
        return false;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    *name = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    return true;
}

// A decimal whole number that fits in 32 bits, signed or unsigned.
bool ParseValue(std::string_view text, int32_t* out)
{
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX))
        return false;
    *out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    return true;
}

// Splits the file into lines, without their line ends.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty())
    {
        const size_t nl = text.find('\n');
        lines.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// Sets one value in the file's text: the first line of that name is
// replaced, later lines of the same name are dropped, and a missing value is
// appended. Other lines stay as they are. False when nothing changes.
bool SetValueInText(std::string& text, std::string_view name, int32_t value)
{
    const std::string entry = std::string(name) + "=" + std::to_string(value);
    std::string result;
    result.reserve(text.size() + entry.size() + 1);
    bool found = false;
    bool changed = false;
    for (std::string_view line : Lines(text))
    {
        std::string_view lineName, lineValue;
        if (SplitLine(line, &lineName, &lineValue) && SameName(lineName, name))
        {
            changed |= found || line != entry;
            if (found)
                continue;
            found = true;
            result += entry;
        }
        else
        {
            result += line;
        }
        result += '\n';
    }
    if (!found)
    {
        result += entry;
        result += '\n';
        changed = true;
    }
    if (!changed)
        return false;
    text = std::move(result);
    return true;
}

// The folder levels of a key; false when the key is empty or climbs out.
bool KeyLevels(const char* subKey, std::vector<std::string>* levels)
{
    levels->clear();
    if (!subKey)
        return false;
    std::string level;
    for (const char* p = subKey;; ++p)
    {
        if (*p == '/' || *p == '\\' || *p == 0)
        {
            if (level == "." || level == "..")
                return false;
            if (!level.empty())
                levels->push_back(level);
            level.clear();
            if (*p == 0)
                break;
        }
        else
        {
            level += *p;
        }
    }
    return !levels->empty();
}

}  // namespace

CTgxPreferences::~CTgxPreferences()
{
    Close();
}

bool CTgxPreferences::Open(const char* subKey)
{
    Close();
    std::vector<std::string> levels;
    if (!KeyLevels(subKey, &levels))
        return false;
    std::string folder = brevilon::sys::ConfigDir();
    if (folder.empty())
        return false;
    folder += '/';
    folder += kCompanyFolder;
    for (const std::string& level : levels)
        folder += '/' + level;
    TgxCreateDirectories(folder.c_str());
    if (!brevilon::sys::IsDirectory(folder))
        return false;
    const std::string path = folder + '/' + kFileName;
    if (!brevilon::sys::RegularFileSize(path, nullptr))
    {
        // Create the empty file under the writers' lock, keeping whatever
        // another writer may have put there meanwhile.
        brevilon::sys::UpdateFileExclusive(path, kMaxFileSize, [](std::string& contents) {
            return contents.empty();
        });
        if (!brevilon::sys::RegularFileSize(path, nullptr))
            return false;
    }
    m_path = path;
    return true;
}

void CTgxPreferences::Close()
{
    m_path.clear();
}

int32_t CTgxPreferences::ReadInt(const char* valueName, int32_t defaultValue) const
{
    if (m_path.empty() || !IsUsableName(valueName))
        return defaultValue;
    std::string text;
    bool exists = false;
    if (!brevilon::sys::ReadWholeFile(m_path, kMaxFileSize, &text, &exists))
        return defaultValue;
    for (std::string_view line : Lines(text))
    {
        std::string_view name, value;
        if (SplitLine(line, &name, &value) && SameName(name, valueName))
        {
            int32_t result = 0;
            return ParseValue(value, &result) ? result : defaultValue;
        }
    }
    return defaultValue;
}

void CTgxPreferences::WriteInt(const char* valueName, int32_t value)
{
    if (m_path.empty() || !IsUsableName(valueName))
        return;
    const std::string_view name(valueName);
    brevilon::sys::UpdateFileExclusive(m_path, kMaxFileSize, [&](std::string& contents) {
        return SetValueInText(contents, name, value);
    });
}
