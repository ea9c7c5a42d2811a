/*
 * Makes a fresh randomly named folder under the system temp directory, creates the home, XDG and
 * common-data folders inside it, and points the environment variables at them. The destructor
 * restores each variable to its earlier value and deletes the folder. Set records a variable's old
 * value only the first time, so a later call cannot overwrite the original.
 */
#include "tests/common/temp_home.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace brevilon::test {

TempHome::TempHome()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    // Up to 100 random names are tried. create_directory returns false when the name already
    // exists, so a taken name is skipped rather than reused.
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt)
    {
        auto candidate = base / ("brevilon-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate))
            root_ = candidate;
    }
    if (root_.empty())
        throw std::runtime_error("cannot create a temporary folder");
    for (const auto& dir : {Home(), ConfigHome(), DataHome(), CommonData(), Documents()})
        std::filesystem::create_directories(dir);
    Set("HOME", Home().string());
    Set("XDG_CONFIG_HOME", ConfigHome().string());
    Set("XDG_DATA_HOME", DataHome().string());
    Set("XDG_DOCUMENTS_DIR", Documents().string());
    Set("BREVILON_COMMON_DATA", CommonData().string());
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : saved_)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempHome::TemplateProgramFile() const
{
    return CommonData() / "Trov" / "Brevilon" / "Presets" / "Template" / "Init Program.vq6prog";
}

void TempHome::InstallTemplateProgram() const
{
    const std::filesystem::path target = TemplateProgramFile();
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(BREVILON_TEMPLATE_PROGRAM_FILE, target,
                               std::filesystem::copy_options::overwrite_existing);
}

void TempHome::Set(const char* name, const std::string& value)
{
    if (!saved_.count(name))
    {
        const char* old = std::getenv(name);
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name, value.c_str(), 1);
}

}  // namespace brevilon::test
