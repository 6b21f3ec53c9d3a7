#include "files/store_path.h"

#include <filesystem>
#include <system_error>

#include "eng/settings.h"

std::string storePathProblem(const std::string& dataDir) {
    std::error_code ec;
    // The store opens by its absolute path, so a relative folder counts with the working one.
    const std::string store = (std::filesystem::absolute(dataDir, ec) / "settings.sqlite").string();
    const size_t longest = eng::Settings::longestPath();
    if (store.size() <= longest) return "";
    return "the data folder's path is too long for the settings store (" + std::to_string(store.size()) +
           " characters with the file name, at most " + std::to_string(longest) + ")";
}
