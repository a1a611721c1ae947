/*
 * Writes the desktop entry that describes this program under the user's data folder, and names the
 * running process after the same identifier.
 */
#include "platform/app_identity.h"

#include <glib.h>

#include <cstdio>
#include <fstream>

#include "platform/desktop_entry.h"
#include "platform/known_folders.h"
#include "platform/os_error.h"
#include "platform/shell.h"

namespace orvalis::platform {

namespace fs = std::filesystem;

Result<fs::path> desktop_entry_file(std::string_view app_id) {
    auto data = known_folder(KnownFolder::data);
    if (!data) return data.failure();
    return *data / "applications" / (std::string(app_id) + ".desktop");
}

Status write_desktop_entry(const AppIdentity& identity) {
    auto file = desktop_entry_file(identity.app_id);
    if (!file) return file.failure();
    if (Status made = create_folders(file->parent_path(), 0700); !made) return made;

    // Not a launcher of its own: the entry only names the program, so menus leave it out.
    std::string content = "[Desktop Entry]\nType=Application\nName=" + escape_entry_value(identity.display_name) + "\n";
    // Without a known executable path the entry gets no Exec line.
    if (auto executable = current_executable())
        content += "Exec=" + escape_entry_value(desktop_exec({executable->string()})) + "\n";
    if (identity.icon) content += "Icon=" + escape_entry_value(identity.icon->string()) + "\n";
    content += "NoDisplay=true\n";

    // Written beside the target and renamed over it, so a reader sees either the old entry or the
    // whole new one, never a partial file; on either failure the temporary file is removed.
    const fs::path temporary = file->string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            // The stream gives no error number, so EIO stands for any write failure.
            return fail(os_error_text(EIO));
        }
    }
    if (std::rename(temporary.c_str(), file->c_str()) != 0) {
        const int error = errno;
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return fail(os_error_text(error));
    }
    return {};
}

void set_process_app_id(std::string_view app_id) { g_set_prgname(std::string(app_id).c_str()); }

}  // namespace orvalis::platform
