// Where Brevilon keeps its files on Linux.
//
//   per-user application data  $XDG_DATA_HOME, else ~/.local/share
//   common application data    $BREVILON_COMMON_DATA, else <install prefix>/share
//   documents                  $XDG_DOCUMENTS_DIR, else the user-dirs.dirs entry, else ~/Documents
//   per-user settings          $XDG_CONFIG_HOME, else ~/.config
//   plugin library folder      $BREVILON_PLUGIN_DIR, else <install prefix>/lib/Trov/Corlenta
//   per-user runtime files     $XDG_RUNTIME_DIR, else /tmp/brevilon-<uid>
//
// Paths come back without a trailing slash; an empty string means the folder
// cannot be named (no HOME, for example).
#pragma once

#include <cstdint>
#include <string>

namespace brevilon::sys {

std::string HomeDir();
std::string UserDataDir();
std::string CommonDataDir();
std::string DocumentsDir();
std::string ConfigDir();
std::string PluginDir();
std::string RuntimeDir();

// Creates one folder level; true when it exists afterwards.
bool MakeDirectory(const std::string& path);
bool IsDirectory(const std::string& path);
// Size of a regular file; false for a folder or a path that does not exist.
bool RegularFileSize(const std::string& path, int64_t* size);

}  // namespace brevilon::sys
