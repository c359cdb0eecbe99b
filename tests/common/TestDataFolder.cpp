#include "tests/common/TestDataFolder.h"

#include "core/settings/UserNotices.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace
{
std::vector<std::string>& createdFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

std::string makeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brackwater-test-XXXXXX").string();
    std::vector<char> buffer (pattern.begin(), pattern.end());
    buffer.push_back ('\0');
    if (mkdtemp (buffer.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary data folder");
    std::string path (buffer.data());
    createdFolders().push_back (path);
    return path;
}
} // namespace

namespace TestDataFolder
{
void installForProcess()
{
    makeFresh();
}

void removeForProcess()
{
    std::error_code ignored;
    for (const auto& folder : createdFolders())
        std::filesystem::remove_all (folder, ignored);
    createdFolders().clear();
}

std::string makeFresh()
{
    const auto path = makeTempDir();
    setenv ("XDG_CONFIG_HOME", path.c_str(), 1);

    // What was to be told about the old folder's files is of no concern now.
    UserNotices::discardAll();
    return path;
}

std::string current()
{
    const char* value = std::getenv ("XDG_CONFIG_HOME");
    return value != nullptr ? value : "";
}
} // namespace TestDataFolder
