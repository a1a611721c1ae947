#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace orvalis::testing {

// A fresh home with its own data and configuration folders, set in the environment for
// the test's lifetime and removed afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    std::filesystem::path root;
    std::filesystem::path data;    // XDG_DATA_HOME
    std::filesystem::path config;  // XDG_CONFIG_HOME

    // Sets (or, with nothing, unsets) a variable until the end of the test.
    void set_env(const std::string& name, std::optional<std::string> value);
    // Writes the user-dirs.dirs file of the configuration folder.
    void write_user_dirs(const std::string& content);

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

}  // namespace orvalis::testing
