#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmoria::testing {

// Writes stand-in faces renamed to the phone's families into `folder`, as Apple names its static files:
// Inter as "SF Pro Text" regular and bold, Nunito as "SF Pro Rounded" regular, and an Inter italic as
// "SF Pro Text" italic, which must not be taken. Needs Debian's python3-fonttools; false on failure.
inline bool writePhoneFonts(const std::filesystem::path& folder, const std::filesystem::path& nunito) {
    const std::string script = R"PY(
import sys
from fontTools.ttLib import TTFont
out, nunito = sys.argv[1], sys.argv[2]
faces = [("/usr/share/fonts/opentype/inter/Inter-Regular.otf", "SF Pro Text", "Regular", "SF-Pro-Text-Regular.otf"),
         ("/usr/share/fonts/opentype/inter/Inter-Bold.otf", "SF Pro Text", "Bold", "SF-Pro-Text-Bold.otf"),
         ("/usr/share/fonts/opentype/inter/Inter-Italic.otf", "SF Pro Text", "Italic", "SF-Pro-Text-Italic.otf"),
         (nunito + "/nunito-latin-400-normal.ttf", "SF Pro Rounded", "Regular", "SF-Pro-Rounded-Regular.otf")]
for source, family, style, name in faces:
    font = TTFont(source)
    table = font["name"]
    for record in list(table.names):
        if record.nameID in (1, 2, 4, 6, 16, 17):
            table.removeNames(nameID=record.nameID)
    full = family + " " + style
    for nid, text in ((1, family), (2, style), (4, full), (6, full.replace(" ", "")), (16, family), (17, style)):
        table.setName(text, nid, 3, 1, 0x409)
    font.save(out + "/" + name)
)PY";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "rename.py";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        if (f == nullptr) return false;
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    const std::string command = "/usr/bin/python3 '" + file.string() + "' '" + folder.string() + "' '" +
                                nunito.string() + "' >/dev/null 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    std::filesystem::remove(file);
    return ok;
}

}  // namespace velmoria::testing
