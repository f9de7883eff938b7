#pragma once
// The kit's PNG and text files (the pixel map copies are the screen library's).

#include <QImage>

#include <filesystem>
#include <string>

#include "screen/pixel_images.h"

namespace kestrel::dvd {

using screen::copyImageToPixelMap;
using screen::copyPixelMapToImage;
using screen::imageOfPixelMap;

// Writes `image` as a PNG file, replacing the file's contents. False, with the system's
// reason, when it could not be written.
bool writePng(const QImage& image, const std::filesystem::path& path, std::string& error);

// writePng, and the whole text as a file. False when the file was not written; `problem` then
// holds the line for the user, "PATH: not written: REASON".
bool savePng(const QImage& image, const std::filesystem::path& file, std::string& problem);
bool saveText(const std::string& text, const std::filesystem::path& file, std::string& problem);
// The whole file as text. False, with the system's reason in `problem`, when it cannot be read.
bool readTextFile(const std::filesystem::path& file, std::string& text, std::string& problem);

}  // namespace kestrel::dvd
