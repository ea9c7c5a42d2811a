// A temporary HOME with its own XDG folders for one test, restored afterwards.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace brevilon::test {

class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Home() const { return root_ / "home"; }
    std::filesystem::path ConfigHome() const { return root_ / "config"; }
    std::filesystem::path DataHome() const { return root_ / "data"; }
    std::filesystem::path CommonData() const { return root_ / "common"; }
    std::filesystem::path Documents() const { return root_ / "home" / "Documents"; }

    // Puts the template program the build makes, "Init Program.vq6prog", into
    // the common template folder, as an installed plugin has it; the plugin
    // then starts with the initialised program. Throws when it cannot.
    void InstallTemplateProgram() const;
    std::filesystem::path TemplateProgramFile() const;

private:
    void Set(const char* name, const std::string& value);

    std::filesystem::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace brevilon::test
