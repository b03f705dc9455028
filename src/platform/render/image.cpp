/*
 * Reads single pixels and mean colours from an RGBA8 picture in memory, and moves such pictures to
 * and from files with stb. Rows are packed without padding, four bytes a pixel.
 */
#include "platform/render/image.hpp"

#include <algorithm>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/core/log.hpp"

namespace eng {

Color Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color(0.f, 0.f, 0.f, 0.f);
    // Widened before multiplying so a big picture can't overflow int. In a picture 10 wide, pixel
    // (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
    return Color(p[0], p[1], p[2], p[3]) / 255.f;
}

Color Image::average(int x0, int y0, int x1, int y1) const {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    Color sum(0.f);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            sum += at(x, y);
            ++n;
        }
    // x1 and y1 are exclusive; a rectangle that clips to nothing gives zero in all channels
    // instead of dividing by zero.
    return n ? sum / float(n) : sum;
}

bool savePng(const Image& image, const std::string& path) {
    if (image.empty() || image.pixels.size() < std::size_t(image.width) * image.height * 4) {
        Log::error("render", "screenshot " + path + ": no picture to save");
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        Log::error("render", "screenshot " + path + ": cannot write the file");
        return false;
    }
    return true;
}

Image loadPng(const std::string& path) {
    Image img;
    int w = 0, h = 0, n = 0;
    // The last argument makes stb expand to four channels whatever the file holds; n receives the
    // file's own count and goes unused.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::warn("render", "image " + path + ": cannot read it (" +
                                std::string(stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")");
        return img;
    }
    img.width = w;
    img.height = h;
    img.pixels.assign(data, data + std::size_t(w) * h * 4);
    stbi_image_free(data);
    return img;
}

}  // namespace eng
