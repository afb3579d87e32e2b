// Image files made in the preview tests and the preview benches: a plain-colour JPEG through libjpeg, a
// PNG in two bands, and the grey PDF of the PDF tests with pages of any size.
#pragma once

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/imagecodec/imagecodec.h"

std::string MakeGreyPdf(const std::vector<int>& greys);   // tests/support/pdf_fixture.cpp

// width x height, the left half (r, g, b) and the right half its inverse, so that scaling shows.
inline std::string MakeJpeg(int width, int height, int r, int g, int b, bool progressive = false) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        const bool left = x < width / 2;
        row[x * 3 + 0] = static_cast<unsigned char>(left ? r : 255 - r);
        row[x * 3 + 1] = static_cast<unsigned char>(left ? g : 255 - g);
        row[x * 3 + 2] = static_cast<unsigned char>(left ? b : 255 - b);
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

// A PNG of width x height whose rows from topRows on are blue, the rows above red.
inline std::string BandedPng(int width, int height, int topRows) {
    imagecodec::RgbaImage image{width, height, false, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (size_t pixel = 0; pixel < static_cast<size_t>(width) * height; ++pixel) {
        const bool top = pixel / static_cast<size_t>(width) < static_cast<size_t>(topRows);
        uint8_t* rgba = image.pixels.data() + pixel * 4;
        rgba[0] = top ? 255 : 0;
        rgba[1] = 0;
        rgba[2] = top ? 0 : 255;
        rgba[3] = 255;
    }
    const std::vector<uint8_t> png = imagecodec::EncodePng(image, false);
    return std::string(png.begin(), png.end());
}

// The grey PDF with pages of another size ("width height", eleven characters). The page object keeps
// its length, blanks going where the box grows, so the cross-reference table stays right.
inline std::string PdfWithPageBox(const std::vector<int>& greys, const std::string& box) {
    std::string pdf = MakeGreyPdf(greys);
    const std::string from = "/Type /Page /Parent 2 0 R /MediaBox [0 0 200 100]";
    const std::string to = "/Type/Page/Parent 2 0 R/MediaBox[0 0 " + box + "]";
    if (from.size() != to.size()) return "";
    for (size_t at = 0; (at = pdf.find(from, at)) != std::string::npos; at += to.size()) pdf.replace(at, from.size(), to);
    return pdf;
}
