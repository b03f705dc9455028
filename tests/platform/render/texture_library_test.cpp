/*
 * Tests the library's generated textures and the PNG helpers: repeatable pixels, full opacity,
 * edges that meet when tiled, distinct looks, a white fallback for unknown names, and a save and
 * load round trip. The tiling check runs one left-to-right measure twice, the second time on the
 * transposed picture, so the same helper covers top to bottom. The parameterised suite takes its
 * names from the library's own list, so a texture added to that list is tested without a change
 * here.
 */
#include "platform/render/texture_library.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/log.hpp"

namespace {

using namespace eng;

// The largest mean difference between neighbouring columns inside the picture, and the one
// across its seam (last column against the first). A picture that tiles has no step at the
// seam bigger than the steps it has anyway (mortar lines, panel edges).
void columnSteps(const Image& img, float& inside, float& seam) {
    // Averages over the rows the summed r, g and b differences of two columns; alpha takes no
    // part.
    auto diff = [&](int xa, int xb) {
        float sum = 0;
        for (int y = 0; y < img.height; ++y) {
            Color a = img.at(xa, y), b = img.at(xb, y);
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
        return sum / float(img.height);
    };
    inside = 0;
    for (int x = 1; x < img.width; ++x)
        inside = std::max(inside, diff(x - 1, x));
    seam = diff(img.width - 1, 0);
}

// Swaps rows and columns so that columnSteps can measure the top-to-bottom seam. It needs a square
// picture: the copy keeps img's sizes, and both indices use img.width as the row length.
Image transposed(const Image& img) {
    Image t = img;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            for (int c = 0; c < 4; ++c)
                t.pixels[(std::size_t(x) * img.width + y) * 4 + c] =
                    img.pixels[(std::size_t(y) * img.width + x) * 4 + c];
    return t;
}

class BuiltInTexture : public ::testing::TestWithParam<std::string> {};

TEST_P(BuiltInTexture, IsMadeTheSameEveryTimeAndTiles) {
    const std::string name = GetParam();
    Image a = TextureLibrary::generate(name), b = TextureLibrary::generate(name);
    // These are ASSERTs because the seam checks below index by these sizes, and transposed()
    // relies on width and height being equal.
    ASSERT_EQ(a.width, TextureLibrary::kSize);
    ASSERT_EQ(a.height, TextureLibrary::kSize);
    ASSERT_EQ(a.pixels.size(), std::size_t(a.width) * a.height * 4);
    EXPECT_EQ(a.pixels, b.pixels);
    float inside = 0, seam = 0;
    columnSteps(a, inside, seam);
    // The seam may exceed the largest inner step by a tenth plus 0.01: with inside at 0.2 the
    // limit is 0.23. The added 0.01 leaves a flat picture, whose inside is 0, a little room.
    EXPECT_LE(seam, inside * 1.1f + 0.01f) << name << " does not tile left to right";
    columnSteps(transposed(a), inside, seam);
    EXPECT_LE(seam, inside * 1.1f + 0.01f) << name << " does not tile top to bottom";
    for (std::size_t i = 3; i < a.pixels.size(); i += 4)
        ASSERT_EQ(a.pixels[i], 255);
}

INSTANTIATE_TEST_SUITE_P(Library, BuiltInTexture, ::testing::ValuesIn(TextureLibrary::builtInNames()));

TEST(TextureLibrary, EveryBuiltInLooksDifferentAndTheStandardNamesExist) {
    // Equal pixel buffers collapse into one set entry, so the sizes match only if no two textures
    // are alike.
    std::set<std::vector<std::uint8_t>> seen;
    for (const std::string& n : TextureLibrary::builtInNames())
        seen.insert(TextureLibrary::generate(n, 32).pixels);
    EXPECT_EQ(seen.size(), TextureLibrary::builtInNames().size());
    TextureLibrary lib;
    for (const char* n : {"concrete", "brick", "metal", "stripes", "white"})
        EXPECT_TRUE(lib.has(n)) << n;
    Color brick = TextureLibrary::generate("brick").average(0, 0, 256, 256);
    EXPECT_GT(brick.r, brick.b + 0.15f) << "bricks are red";
    Color stripes = TextureLibrary::generate("stripes").average(0, 0, 256, 256);
    EXPECT_GT(stripes.r, stripes.b + 0.2f) << "hazard stripes are yellow and black";
}

TEST(TextureLibrary, UnknownNameDrawsWhiteAndLogsOnce) {
    LogCapture log;
    TextureLibrary lib;
    EXPECT_EQ(lib.resolve(""), "white");
    EXPECT_EQ(log.count(LogLevel::Warning), 0) << "no texture is not a fault";
    const Image& img = lib.get("marble");
    const Image& again = lib.get("marble");
    EXPECT_EQ(&img, &again);
    EXPECT_EQ(img.pixels, TextureLibrary::generate("white").pixels);
    EXPECT_EQ(lib.resolve("marble"), "white");
    // One warning covers both get() calls and the resolve() above.
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains("marble"));
    // The white fallback belongs to get() and resolve(); generate() answers an unknown name with
    // an empty image.
    EXPECT_TRUE(TextureLibrary::generate("marble").empty());
}

TEST(Image, PngRoundTripAndAClearErrorForABadPath) {
    Image img = TextureLibrary::generate("checker", 16);
    std::string path = ::testing::TempDir() + "/checker.png";
    ASSERT_TRUE(savePng(img, path));
    Image back = loadPng(path);
    EXPECT_EQ(back.width, 16);
    EXPECT_EQ(back.pixels, img.pixels);
    LogCapture log;
    EXPECT_FALSE(savePng(img, "/nonexistent-folder/x.png"));
    EXPECT_FALSE(savePng(Image{}, path));
    EXPECT_TRUE(loadPng("/nonexistent-folder/x.png").empty());
    // One warning or more for each of the three refusals: a missing folder, an empty image and a
    // missing file.
    EXPECT_GE(log.count(LogLevel::Warning), 3);
}

}  // namespace
