// Benchmarks keep their data away from the user's folders: a temporary HOME
// with its own XDG folders and common data folder.
#pragma once

#include <filesystem>
#include <string>

namespace brevilon::bench {

// Makes <temp>/brevilon-bench-<name>-<pid> and points HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_DOCUMENTS_DIR and BREVILON_COMMON_DATA into it; removes
// it again with all it holds when destroyed. The variables are left as they
// are: a bench process never needs the user's folders back.
class BenchHome
{
public:
    explicit BenchHome(const std::string& name);
    ~BenchHome();
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path CommonData() const { return root_ / "common"; }
    std::filesystem::path Documents() const { return root_ / "documents"; }

private:
    std::filesystem::path root_;
};

// The process's one BenchHome, made by the first call (later calls only set
// the variables again) and removed when the process ends, so that settings
// written by one run of a benchmark are there for the next.
const BenchHome& UseBenchHome(const std::string& name);

}  // namespace brevilon::bench
