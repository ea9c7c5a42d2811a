/*
 * Makes a per-process temporary home, named from the given name and the pid, and points HOME and
 * the data-folder variables into it; the destructor removes it. UseBenchHome keeps one static
 * instance.
 */
#include "bench/common/bench_home.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace brevilon::bench {

namespace {

void PointFoldersInto(const std::filesystem::path& root)
{
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("BREVILON_COMMON_DATA", (root / "common").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "documents").c_str(), 1);
}

}  // namespace

BenchHome::BenchHome(const std::string& name)
    : root_(std::filesystem::temp_directory_path() / ("brevilon-bench-" + name + "-" + std::to_string(getpid())))
{
    std::filesystem::create_directories(root_);
    PointFoldersInto(root_);
}

BenchHome::~BenchHome()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

const BenchHome& UseBenchHome(const std::string& name)
{
    static const BenchHome home(name);
    PointFoldersInto(home.Root());
    return home;
}

}  // namespace brevilon::bench
