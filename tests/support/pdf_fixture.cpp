/*
 * Builds a small PDF in memory, one page for each grey value, and writes bytes to a file. The body
 * is put together first, because the cross-reference table after it needs the byte offset of each
 * object.
 */
#include "pdf_fixture.h"

#include <cstdio>
#include <fstream>

#include "platform/text/text.h"

std::string MakeGreyPdf(const std::vector<int>& greys) {
    std::vector<std::string> objects;   // object n is objects[n - 1]
    const int pages = static_cast<int>(greys.size());
    std::string kids;
    // Objects 1 and 2 are the catalog and the page tree; page i then takes 3 + 2i and its content
    // 4 + 2i, so two pages give "3 0 R 5 0 R ". The pushes below must keep that order.
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        const std::string content = txt::FormatFixed(greys[i] / 255.0, 3) + " g 0 0 200 100 re f\n";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " + std::to_string(4 + 2 * i) +
                          " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // One more than the objects, for the free entry 0 that heads the table.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        // Each entry must be exactly 20 bytes, which the space before the newline completes.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}
