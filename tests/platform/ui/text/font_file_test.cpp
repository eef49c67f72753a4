#include "platform/ui/text/font_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ui {
namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string blobBytes(hb_blob_t* blob) {
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    return {data, length};
}

const std::string kFont =
    std::string(VELMORIA_SOURCE_DIR) + "/third_party/fonts/nunito/nunito-latin-700-normal.ttf";

TEST(FontFile, IsTheFileAndMappedOnce) {
    const std::string expected = fileBytes(kFont);
    ASSERT_GT(expected.size(), 1000u);
    hb_blob_t* blob = fontFileBytes(kFont);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blobBytes(blob), expected);
    EXPECT_EQ(fontFileBytes(kFont), blob);
}

// Released pages come back as the file's bytes, not as zeros.
TEST(FontFile, ReleasedPagesReadTheFileAgain) {
    const std::string expected = fileBytes(kFont);
    hb_blob_t* blob = fontFileBytes(kFont);
    ASSERT_NE(blob, nullptr);
    ASSERT_EQ(blobBytes(blob), expected);
    releaseFontFilePages(kFont);
    EXPECT_EQ(blobBytes(blob), expected);
}

TEST(FontFile, WhatCannotBeMappedIsNull) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmoria-font-file-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "empty.ttf").close();
    EXPECT_EQ(fontFileBytes((dir / "missing.ttf").string()), nullptr);
    EXPECT_EQ(fontFileBytes((dir / "empty.ttf").string()), nullptr);
    EXPECT_EQ(fontFileBytes(dir.string()), nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ui
