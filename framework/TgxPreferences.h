// Small per-user settings: 32-bit values under a named key.
//
// A key is a folder below the per-user settings folder,
// <settings>/Trov/<key>/settings.ini, holding one "name=value" line per value
// (decimal). The key may have several levels separated by '/' or '\'
// ("Vornex\Editor"). Value names match without regard to ASCII case. Every
// read goes to the file, so values written by other instances or processes
// are seen at once; every write re-reads the file under an exclusive lock,
// changes its one line and replaces the file atomically, so concurrent
// writers never lose each other's values and readers never see half a file.
#pragma once

#include <cstdint>
#include <string>

class CTgxPreferences
{
public:
    CTgxPreferences() = default;
    virtual ~CTgxPreferences();  // closes the key

    CTgxPreferences(const CTgxPreferences&) = delete;
    CTgxPreferences& operator=(const CTgxPreferences&) = delete;

    // Opens the key, creating its folder and an empty settings file when
    // missing; an open key is closed first. False, with no key open, for an
    // empty key, a level "." or "..", or when the folder or file cannot be
    // made.
    bool Open(const char* subKey);
    void Close();
    bool IsOpen() const { return !m_path.empty(); }

    // The stored value's 32 bits; defaultValue when no key is open, the value
    // is missing, is not a whole number or does not fit in 32 bits (signed,
    // or unsigned up to 4294967295).
    int32_t ReadInt(const char* valueName, int32_t defaultValue) const;
    // Stores the value; nothing happens when no key is open, the name is not
    // usable (empty, with '=' or a line break, surrounding blanks, or starting
    // with '#', ';' or '[') or the file cannot be written.
    void WriteInt(const char* valueName, int32_t value);

    // The settings file of the open key; empty when closed.
    const std::string& GetFilePath() const { return m_path; }

private:
    std::string m_path;
};

// Base of the process-wide preferences objects of the plugin and the effect
// editor; it only marks the derived class as a singleton.
template <typename T>
class CTgxSingleton
{
protected:
    CTgxSingleton() = default;
    ~CTgxSingleton() = default;
};
