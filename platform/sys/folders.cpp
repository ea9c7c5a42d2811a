#include "platform/sys/folders.h"

#include <dlfcn.h>
#include <limits.h>
#include <pwd.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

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

// ---- where an installed copy finds itself ------------------------------------

// The install layout, relative to the prefix.
constexpr char kPluginSubfolder[] = "/lib/Trov/Corlenta";
constexpr char kVst2Subfolder[] = "/lib/vst";
constexpr char kVst3Subfolder[] = "/lib/vst3";
constexpr char kProgramSubfolder[] = "/bin";
constexpr char kDataSubfolder[] = "/share";
constexpr char kPluginFile[] = "Brevilon.so";
constexpr char kDataMarker[] = "/Trov/Brevilon";

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Parent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

std::string LastPart(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder that holds a VST3 bundle when `folder` is the bundle's
// <name>.vst3/Contents/<machine>-linux, else empty.
std::string BundleHolder(const std::string& folder)
{
    const std::string contents = Parent(folder);
    const std::string bundle = Parent(contents);
    if (LastPart(contents) != "Contents" || !EndsWith(bundle, ".vst3"))
        return {};
    return Parent(bundle);
}

// The install prefix a module's folder lies in, when it lies where an
// install puts our files; else empty.
std::string PrefixOfModuleFolder(const std::string& folder)
{
    for (const char* sub : {kPluginSubfolder, kVst2Subfolder, kProgramSubfolder})
        if (EndsWith(folder, sub))
            return folder.substr(0, folder.size() - std::string(sub).size());
    const std::string holder = BundleHolder(folder);
    if (EndsWith(holder, kVst3Subfolder))
        return holder.substr(0, holder.size() - std::string(kVst3Subfolder).size());
    return {};
}

// The module's path as the loader gave it and, when different, with its
// links resolved (an installed link to the library leads to its install).
std::vector<std::string> ModuleFolders()
{
    std::vector<std::string> folders;
    const std::string path = OwnModulePath();
    if (path.empty())
        return folders;
    folders.push_back(Parent(path));
    if (char* real = realpath(path.c_str(), nullptr))
    {
        const std::string resolved = Parent(real);
        free(real);
        if (!resolved.empty() && resolved != folders.front())
            folders.push_back(resolved);
    }
    return folders;
}

bool HoldsPluginLibrary(const std::string& folder)
{
    return !folder.empty() && RegularFileSize(folder + "/" + kPluginFile, nullptr);
}

bool HoldsSharedData(const std::string& folder)
{
    return !folder.empty() && IsDirectory(folder + kDataMarker);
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
    // The install this library lies in, when it holds our data.
    for (const std::string& folder : ModuleFolders())
        if (const std::string prefix = PrefixOfModuleFolder(folder); !prefix.empty())
            if (HoldsSharedData(prefix + kDataSubfolder))
                return prefix + kDataSubfolder;
    std::string dir = AbsoluteEnv("BREVILON_COMMON_DATA");
    return !dir.empty() ? dir : std::string(BREVILON_INSTALL_PREFIX) + kDataSubfolder;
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

std::vector<std::string> PluginDirCandidates()
{
    std::vector<std::string> folders;
    auto add = [&folders](const std::string& folder) {
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    };
    for (const std::string& folder : ModuleFolders())
    {
        // A VST3 bundle: the library inside it beside the bundle's own, then
        // the VST 2.4 folder beside the VST3 folder (~/.vst beside ~/.vst3,
        // <prefix>/lib/vst beside <prefix>/lib/vst3).
        if (const std::string holder = BundleHolder(folder); !holder.empty())
        {
            add(folder);
            const std::string name = LastPart(holder);
            if (name == "vst3" || name == ".vst3")
                add(Parent(holder) + "/" + name.substr(0, name.size() - 1));
        }
        if (const std::string prefix = PrefixOfModuleFolder(folder); !prefix.empty())
            add(prefix + kPluginSubfolder);
    }
    add(AbsoluteEnv("BREVILON_PLUGIN_DIR"));
    add(std::string(BREVILON_INSTALL_PREFIX) + kPluginSubfolder);
    return folders;
}

std::string PluginDir()
{
    const std::vector<std::string> candidates = PluginDirCandidates();
    for (const std::string& folder : candidates)
        if (HoldsPluginLibrary(folder))
            return folder;
    // None holds it: the folder the user named, else the installed one.
    const std::string named = AbsoluteEnv("BREVILON_PLUGIN_DIR");
    return !named.empty() ? named : candidates.back();
}

std::string OwnModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnModulePath), &info) == 0)
        return {};
    // The program itself: the kernel's name for it (the loader's is the
    // name it was started by).
    Dl_info entry{};
    const auto entryAddress = static_cast<uintptr_t>(getauxval(AT_ENTRY));
    if (entryAddress != 0 && dladdr(reinterpret_cast<void*>(entryAddress), &entry) != 0 &&
        entry.dli_fbase == info.dli_fbase)
    {
        char path[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        return length > 0 ? AbsolutePath(std::string(path, static_cast<size_t>(length))) : std::string();
    }
    if (!info.dli_fname || !info.dli_fname[0])
        return {};
    if (info.dli_fname[0] == '/')
        return info.dli_fname;
    // A library loaded by a relative name.
    char* real = realpath(info.dli_fname, nullptr);
    if (!real)
        return {};
    const std::string path = real;
    free(real);
    return path;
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
