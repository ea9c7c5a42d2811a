// The roots of the synthesizer's data folders. Callers append the product
// folder ("Brevilon") and its subfolders themselves; nothing here creates a
// folder. An empty path means the folder cannot be named (no HOME, say);
// everything built on it is then treated as missing.
//
// On Linux the roots are:
//   common maker folder     $BREVILON_COMMON_DATA, else <install prefix>/share, then "Trov"
//   per-user maker folder   $XDG_DATA_HOME, else ~/.local/share, then "Trov"
//   documents               $XDG_DOCUMENTS_DIR, else the user-dirs.dirs entry, else ~/Documents
//
// The folders built on them:
//   factory presets    <common maker>/Brevilon/Presets/<bank>
//   template program   <common maker>/Brevilon/Presets/Template
//   audition phrases   <common maker>/Brevilon/MIDI
//   user presets       <documents>/Trov/Brevilon/Presets/<bank>
//   browser settings   <documents>/Trov/Brevilon/Settings
//   user default bank  <per-user maker>/Brevilon
#pragma once

#include <string>

namespace VQ6 {

extern const char* const kMakerFolderName;    // "Trov"
extern const char* const kProductFolderName;  // "Brevilon"

std::string GetCommonMakerFolder();
std::string GetUserAppSupportMakerFolder();
std::string GetUserDocumentsFolder();

// Joins a folder and a name with one '/'; empty when the folder is empty.
std::string JoinPath(const std::string& folder, const std::string& name);

// Folders built on the roots (empty when their root is).
std::string GetFactoryPresetsFolder();   // <common maker>/Brevilon/Presets
std::string GetTemplateFolder();         // <common maker>/Brevilon/Presets/Template
std::string GetAuditionPhraseFolder();   // <common maker>/Brevilon/MIDI
std::string GetUserPresetsFolder();      // <documents>/Trov/Brevilon/Presets
std::string GetBrowserSettingsFolder();  // <documents>/Trov/Brevilon/Settings
std::string GetUserProductFolder();      // <per-user maker>/Brevilon
std::string GetCommonProductFolder();    // <common maker>/Brevilon

}  // namespace VQ6
