#pragma once

#include <hb.h>

#include <string>

namespace ui {

// A font file's bytes, mapped the first time anyone reads the file and kept for the life of the
// process: the character maps, the digits, the direct shaper and the painter all read the one
// mapping, where each mapping of its own used to hold the same pages again (about 200 KB a drawn face).
// Null when the file cannot be read. Borrowed: do not destroy it. Safe from any thread.
hb_blob_t* fontFileBytes(const std::string& path);

// Hands the pages of a mapped font file back to the kernel; touched again, they come back from the page
// cache unchanged. Reading every face's character map and digits touches most of each file, and a render
// draws from a few of them only.
void releaseFontFilePages(const std::string& path);

}  // namespace ui
