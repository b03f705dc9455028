#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace eng {

// An RGBA8 picture, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    bool empty() const { return width <= 0 || height <= 0; }
    Color at(int x, int y) const;  // 0..1 per channel; black outside the picture
    // The mean colour of a rectangle (clipped to the picture).
    Color average(int x0, int y0, int x1, int y1) const;
};

// False (with a log line) when the file cannot be written.
bool savePng(const Image& image, const std::string& path);
// Empty (with a log line) when the file cannot be read.
Image loadPng(const std::string& path);

}  // namespace eng
