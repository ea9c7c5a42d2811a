#include "platform/sys/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#ifndef BREVILON_INSTALL_PREFIX
#define BREVILON_INSTALL_PREFIX "/usr/local"
#endif

namespace brevilon::sys {
namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string StripTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An absolute path without trailing slashes, or empty for anything else.
std::string AbsolutePath(const std::string& path)
{
    return (!path.empty() && path[0] == '/') ? StripTrailingSlash(path) : std::string();
}

// An absolute path from an environment variable, or empty.
std::string AbsoluteEnv(const char* name)
{
    return AbsolutePath(Env(name));
}

std::string UnderHome(const char* relative)
{
    const std::string home = HomeDir();
    return home.empty() ? std::string() : home + "/" + relative;
}

// The XDG_DOCUMENTS_DIR line of ~/.config/user-dirs.dirs, with $HOME expanded.
std::string DocumentsFromUserDirs()
{
    std::ifstream in(ConfigDir() + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line))
    {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
        {
            const std::string home = HomeDir();
            if (home.empty())
                return {};
            value = home + value.substr(5);
        }
        return AbsolutePath(value);
    }
    return {};
}

}  // namespace

std::string HomeDir()
{
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return StripTrailingSlash(pw->pw_dir);
    return {};
}

std::string UserDataDir()
{
    std::string dir = AbsoluteEnv("XDG_DATA_HOME");
    return !dir.empty() ? dir : UnderHome(".local/share");
}

std::string CommonDataDir()
{
    std::string dir = AbsoluteEnv("BREVILON_COMMON_DATA");
    return !dir.empty() ? dir : std::string(BREVILON_INSTALL_PREFIX "/share");
}

std::string DocumentsDir()
{
    std::string dir = AbsoluteEnv("XDG_DOCUMENTS_DIR");
    if (dir.empty())
        dir = DocumentsFromUserDirs();
    return !dir.empty() ? dir : UnderHome("Documents");
}

std::string ConfigDir()
{
    std::string dir = AbsoluteEnv("XDG_CONFIG_HOME");
    return !dir.empty() ? dir : UnderHome(".config");
}

std::string PluginDir()
{
    std::string dir = AbsoluteEnv("BREVILON_PLUGIN_DIR");
    return !dir.empty() ? dir : std::string(BREVILON_INSTALL_PREFIX "/lib/Trov/Corlenta");
}

std::string RuntimeDir()
{
    std::string dir = AbsoluteEnv("XDG_RUNTIME_DIR");
    return !dir.empty() ? dir : "/tmp/brevilon-" + std::to_string(getuid());
}

bool MakeDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    return errno == EEXIST && IsDirectory(path);
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RegularFileSize(const std::string& path, int64_t* size)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (size)
        *size = static_cast<int64_t>(st.st_size);
    return true;
}

}  // namespace brevilon::sys
