/*
 * Builds every data folder path by joining a platform root with fixed folder names, each getter
 * building on another. JoinPath gives an empty string for an empty folder, so an empty root stays
 * empty at every level.
 */
#include "plugin/VQ6DataFolders.h"

#include "platform/sys/folders.h"

namespace VQ6 {

const char* const kMakerFolderName = "Trov";
const char* const kProductFolderName = "Brevilon";

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // Returning empty here, rather than "/" plus the name, keeps a missing root from becoming a
    // path under the filesystem root.
    if (folder.empty())
        return {};
    // No second slash is added: "/data/" and "x" give "/data/x".
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string GetCommonMakerFolder()
{
    return JoinPath(brevilon::sys::CommonDataDir(), kMakerFolderName);
}

std::string GetUserAppSupportMakerFolder()
{
    return JoinPath(brevilon::sys::UserDataDir(), kMakerFolderName);
}

std::string GetUserDocumentsFolder()
{
    return brevilon::sys::DocumentsDir();
}

std::string GetCommonProductFolder()
{
    return JoinPath(GetCommonMakerFolder(), kProductFolderName);
}

std::string GetUserProductFolder()
{
    return JoinPath(GetUserAppSupportMakerFolder(), kProductFolderName);
}

std::string GetFactoryPresetsFolder()
{
    return JoinPath(GetCommonProductFolder(), "Presets");
}

std::string GetTemplateFolder()
{
    return JoinPath(GetFactoryPresetsFolder(), "Template");
}

std::string GetAuditionPhraseFolder()
{
    return JoinPath(GetCommonProductFolder(), "MIDI");
}

std::string GetUserPresetsFolder()
{
    // Unlike the factory folders, this path starts from the documents folder and adds the maker
    // and product names itself.
    return JoinPath(JoinPath(JoinPath(GetUserDocumentsFolder(), kMakerFolderName), kProductFolderName), "Presets");
}

std::string GetBrowserSettingsFolder()
{
    return JoinPath(JoinPath(JoinPath(GetUserDocumentsFolder(), kMakerFolderName), kProductFolderName), "Settings");
}

}  // namespace VQ6
