// Where Brevilon keeps its files on Linux.
//
//   per-user application data  $XDG_DATA_HOME, else ~/.local/share
//   common application data    beside our own files, else $BREVILON_COMMON_DATA, else <install prefix>/share
//   documents                  $XDG_DOCUMENTS_DIR, else the user-dirs.dirs entry, else ~/Documents
//   per-user settings          $XDG_CONFIG_HOME, else ~/.config
//   plugin library folder      beside our own files, else $BREVILON_PLUGIN_DIR, else
//                              <install prefix>/lib/Trov/Corlenta
//   per-user runtime files     $XDG_RUNTIME_DIR, else /tmp/brevilon-<uid>
//
// "Beside our own files" makes an install that was moved, or copied into a
// user's plugin folders, find itself. The file of the module this code is
// linked into (the plugin library, the VST3 bundle's library or the
// program), as the loader names it and with its links resolved, is looked
// at as an install lays it out: <prefix>/lib/Trov/Corlenta/Brevilon.so,
// <prefix>/lib/vst/Brevilon.so, <prefix>/lib/vst3/<bundle>.vst3/Contents/
// <machine>-linux/<library>, <prefix>/bin/<program>. The shared data is
// <prefix>/share when it holds Trov/Brevilon; the plugin library is looked
// for inside a VST3 bundle beside the bundle's own library, then in the VST
// 2.4 folder beside the bundle's folder (~/.vst beside ~/.vst3, lib/vst
// beside lib/vst3), then in <prefix>/lib/Trov/Corlenta. A folder that does
// not hold what is looked for is passed over.
//
// Paths come back without a trailing slash; an empty string means the folder
// cannot be named (no HOME, for example).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brevilon::sys {

std::string HomeDir();
std::string UserDataDir();
std::string CommonDataDir();
std::string DocumentsDir();
std::string ConfigDir();
// The folder that holds Brevilon.so; when none does, the one the user named
// (BREVILON_PLUGIN_DIR), else the installed one.
std::string PluginDir();
// Every folder PluginDir looks in, in order.
std::vector<std::string> PluginDirCandidates();
std::string RuntimeDir();

// The file of the loaded module that holds this code (a shared library, or
// the program), as an absolute path; empty when it cannot be told.
std::string OwnModulePath();

// Creates one folder level; true when it exists afterwards.
bool MakeDirectory(const std::string& path);
bool IsDirectory(const std::string& path);
// Size of a regular file; false for a folder or a path that does not exist.
bool RegularFileSize(const std::string& path, int64_t* size);

}  // namespace brevilon::sys
