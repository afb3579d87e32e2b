// Small PDFs made in the tests: one page per grey value, each page filled with that grey.
#pragma once

#include <string>
#include <vector>

// greys in 0..255; pages of 200 x 100 points.
std::string MakeGreyPdf(const std::vector<int>& greys);
bool WriteBytes(const std::string& path, const std::string& bytes);
