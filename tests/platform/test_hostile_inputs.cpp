// Files from outside, made hostile on purpose and small, mostly built here: every parser of the
// platform layer either takes them or refuses them with a German reason; none crashes, none writes a
// part of a result. The same inputs seed the fuzz targets (tests/fuzz).
#include <gtest/gtest.h>

#include <zlib.h>

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "preview_images.h"
#include "canned_server.h"
#include "imap_walk.h"
#include "docx_fixture.h"
#include "hostile_text.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/imagecodec/imagecodec.h"
#include "platform/mail/mail_lib.h"
#include "platform/word/word.h"
#include "platform/word/word_xml.h"

using namespace docx_fixture;

namespace {

// ---------------------------------------------------------------- Word documents

// How the document arrives: as a .docx, or as a .doc that the office program turns into one.
enum class Arrival { Docx, DocConverted, DocOfficeWritesNothing, DocOfficeFails, DocOfficeHangs };

struct WordCase {
    const char* name;
    std::function<Entries()> package;   // the document's entries (of the .docx the office writes)
    const char* refusal;                // part of the German reason; nullptr: the document opens
    Arrival arrival = Arrival::Docx;
};

// The body and a last paragraph of its own, which a table put in place of it leaves behind.
Entries WithBody(const std::string& body) { return Package(body + P("Ende")); }

Entries WithMainPart(const std::string& xml) {
    Entries entries = Package(P("x"));
    for (auto& [name, data] : entries)
        if (name == "word/document.xml") data = xml;
    return entries;
}

const std::string kPlaceholder = "{{Adr.Name}}";

std::vector<WordCase> WordCases() {
    const size_t deep = 200000;
    return {
        {"CustomXmlAroundAParagraph200000Deep",
         [=] { return WithBody(Nest("<w:customXml w:element=\"x\">", "</w:customXml>", deep, P(kPlaceholder))); }, nullptr},
        {"ContentControlsAroundATable100000Deep",
         [] {
             return WithBody(Nest("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 100000,
                                  "<w:tbl><w:tr><w:tc>" + P(kPlaceholder) + "</w:tc></w:tr></w:tbl>"));
         },
         nullptr},
        {"HyperlinksInsideAParagraph200000Deep",
         [=] {
             return WithBody("<w:p>" + Nest("<w:hyperlink>", "</w:hyperlink>", deep, "<w:r><w:t>" + kPlaceholder + "</w:t></w:r>") +
                             "</w:p>");
         },
         nullptr},
        {"TablesInCells20000Deep",
         [] {
             return WithBody(Nest("<w:tbl><w:tr><w:tc>", P("") + "</w:tc></w:tr></w:tbl>", 20000, P(kPlaceholder)) + P("Ende"));
         },
         nullptr},
        {"AlternativesInAlternatives20000Deep",
         [] {
             return WithBody("<w:p><w:r>" +
                             Nest("<mc:AlternateContent><mc:Choice Requires=\"wps\">", "</mc:Choice></mc:AlternateContent>",
                                  20000, "<w:txbxContent>" + P(kPlaceholder) + "</w:txbxContent>") +
                             "</w:r></w:p>");
         },
         nullptr},
        {"TextWithInvalidUtf8", [] { return WithBody(P("Gr\xfc\xdf" "e")); }, "kein gültiges XML"},
        {"EntityExpansionThroughADtd",
         [] {
             return WithMainPart("<?xml version=\"1.0\"?>" + MultiplyingEntities("w:document") +
                                 "<w:document><w:body><w:p><w:r><w:t>&e9;</w:t></w:r></w:p></w:body></w:document>");
         },
         "Dokumenttyp-Deklarationen"},
        {"MainPartIsNoWordText", [] { return WithMainPart("<html><body/></html>"); }, "ist kein Word-Text"},
        {"MainPartCutOff", [] { return WithMainPart(Xml("w:document", "<w:body>" + P("x")).substr(0, 300)); },
         "kein gültiges XML"},
        {"MainPartMissing",
         [] {
             Entries entries = Package(P("x"));
             std::erase_if(entries, [](const auto& e) { return e.first == "word/document.xml"; });
             return entries;
         },
         "keinen Haupttext"},
        {"RelationshipLeavesThePackage",
         [] {
             Entries entries = Package(P("x"));
             for (auto& [name, data] : entries)
                 if (name == "_rels/.rels") {
                     const size_t at = data.find("word/document.xml");
                     data.replace(at, 17, "../../../../etc/passwd");
                 }
             return entries;
         },
         "keinen Haupttext"},
        {"PartUnpacksBeyondTheLimit",
         [] { return WithBody(P("x") + "<!--" + std::string(65u << 20, 'a') + "-->"); }, "größer als 64 MB"},
        {"MoreNodesThanTheTreeTakes", [] { return WithBody(Repeat("<w:p/>", 2000001)); }, "ist zu umfangreich"},
        {"TooManyEntries",
         [] {
             Entries entries = Package(P("x"));
             for (int i = 0; i < 2001; ++i) entries.emplace_back("leer/" + std::to_string(i), "");
             return entries;
         },
         "mehr als 2000 Einträge"},
        {"DocBecomesCustomXml200000Deep",
         [=] { return WithBody(Nest("<w:customXml w:element=\"x\">", "</w:customXml>", deep, P(kPlaceholder))); }, nullptr,
         Arrival::DocConverted},
        {"DocBecomesEntityExpansion",
         [] {
             return WithMainPart("<?xml version=\"1.0\"?>" + MultiplyingEntities("w:document") +
                                 "<w:document><w:body><w:p><w:r><w:t>&e9;</w:t></w:r></w:p></w:body></w:document>");
         },
         "Dokumenttyp-Deklarationen", Arrival::DocConverted},
        {"DocOfficeWritesNothing", [] { return Package(P("x")); }, "kein lesbares Word-Dokument", Arrival::DocOfficeWritesNothing},
        {"DocOfficeFails", [] { return Package(P("x")); }, "mit dem Fehlercode 3 beendet", Arrival::DocOfficeFails},
        {"DocOfficeHangs", [] { return Package(P("x")); }, "nach 2 s abgebrochen", Arrival::DocOfficeHangs},
    };
}

// A .doc of outside bytes and an office program that converts it as the case says: into the case's
// package, into nothing, with an error, or not at all.
std::string DocArriving(const std::string& dir, const WordCase& c) {
    WriteZip(dir + "/umgewandelt.docx", c.package());
    std::string action = "cp '" + dir + "/umgewandelt.docx' \"$out/fremd.docx\"";
    if (c.arrival == Arrival::DocOfficeWritesNothing) action = ":";
    if (c.arrival == Arrival::DocOfficeFails) action = "exit 3";
    if (c.arrival == Arrival::DocOfficeHangs) action = "exec sleep 60";
    const std::string office = dir + "/soffice-doc";
    std::ofstream(office) << "#!/bin/sh\nfor a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
                          << "case \"$*\" in *--convert-to*) " << action << ";; esac\nexit 0\n";
    fs::permissions(office, fs::perms::owner_all);
    word::Config config = word::GetConfig();
    config.soffice = office;
    config.timeoutSeconds = 2;
    word::SetConfig(config);
    const std::string path = dir + "/fremd.doc";
    std::ofstream(path, std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(504, '\xFF');
    return path;
}

class HostileWord : public WordTest, public ::testing::WithParamInterface<WordCase> {};

// A document that opens goes through every step a letter takes and comes out whole.
TEST_P(HostileWord, OpensWholeOrIsRefusedInGerman) {
    const WordCase& c = GetParam();
    const std::string path = c.arrival == Arrival::Docx ? MakeDocx("fremd.docx", c.package()) : DocArriving(dir_, c);
    const std::string saved = dir_ + "/brief.docx";
    {
        OpenDoc d(path);
        ASSERT_NE(d.app, 0) << d.reason;
        if (c.refusal) {
            EXPECT_EQ(d.doc, 0);
            EXPECT_NE(d.reason.find(c.refusal), std::string::npos) << d.reason;
            EXPECT_FALSE(fs::exists(saved));
            return;
        }
        ASSERT_NE(d.doc, 0) << d.reason;
        std::string texts;
        for (const word::TextItem& item : word::Texts(d.doc)) texts += item.text;
        EXPECT_NE(texts.find(kPlaceholder), std::string::npos);
        EXPECT_GE(word::Replace(d.doc, {{kPlaceholder, "Müller"}}, word::AREA_ALL), 1);
        const std::vector<word::ParagraphInfo> paragraphs = word::Paragraphs(d.doc);
        ASSERT_FALSE(paragraphs.empty());
        word::ReplaceInParagraph(d.doc, paragraphs.front().id, {{"Müller", "Meier"}});
        word::TableWidths widths;
        std::string reason;
        EXPECT_TRUE(word::ParagraphToTable(d.doc, paragraphs.back().id, {{50, 50}, {{{{"a"}, {"b"}}}}}, widths, reason))
            << reason;
        ASSERT_TRUE(word::SaveAs(d.doc, saved, word::FORMAT_DOCX, reason)) << reason;
    }
    OpenDoc again(saved);
    ASSERT_NE(again.doc, 0) << again.reason;
    std::string texts;
    for (const word::TextItem& item : word::Texts(again.doc)) texts += item.text;
    EXPECT_EQ(texts.find(kPlaceholder), std::string::npos);
    EXPECT_TRUE(texts.find("Müller") != std::string::npos || texts.find("Meier") != std::string::npos) << texts.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileWord, ::testing::ValuesIn(WordCases()),
                         [](const auto& info) { return std::string(info.param.name); });


// ---------------------------------------------------------------- the XML tree

struct XmlCase {
    const char* name;
    std::function<std::string()> text;
    bool takes;
    const char* refusal;   // part of the reason when refused
};

class HostileXml : public ::testing::TestWithParam<XmlCase> {};

// What the tree takes it writes back as text that gives the same tree again.
TEST_P(HostileXml, ParsesAndWritesBackOrIsRefused) {
    const XmlCase& c = GetParam();
    word::xml::Document doc;
    std::string reason;
    const bool parsed = word::xml::Parse(c.text(), doc, reason);
    ASSERT_EQ(parsed, c.takes) << reason;
    if (!parsed) {
        EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
        EXPECT_EQ(doc.root, nullptr);
        return;
    }
    const std::string written = word::xml::Serialize(doc);
    word::xml::Document again;
    ASSERT_TRUE(word::xml::Parse(written, again, reason)) << reason;
    EXPECT_EQ(word::xml::Serialize(again), written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileXml,
    ::testing::Values(
        XmlCase{"OneMillionLevels", [] { return Nest("<a>", "</a>", 1000000, "Text &amp; mehr"); }, true, ""},
        XmlCase{"AttributeOf16Megabytes", [] { return "<a b=\"" + std::string(16u << 20, 'x') + "\"/>"; }, true, ""},
        XmlCase{"HundredThousandAttributes",
                [] {
                    std::string attributes;
                    for (int i = 0; i < 100000; ++i) attributes += " a" + std::to_string(i) + "=\"&lt;\"";
                    return "<a" + attributes + "/>";
                },
                true, ""},
        XmlCase{"Utf16WithByteOrderMark", [] { return std::string("\xFF\xFE<\0a\0/\0>\0", 10); }, true, ""},
        XmlCase{"ExternalEntity",
                [] { return "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>"; }, false,
                "Dokumenttyp-Deklarationen"},
        XmlCase{"MoreNodesThanTheTreeTakes", [] { return "<a>" + Repeat("<b/>text", 1000000) + "</a>"; }, false,
                "mehr als 2000000 Elemente und Texte"},
        XmlCase{"TwoRoots", [] { return std::string("<a/><b/>"); }, false, "Zeile 1"},
        XmlCase{"NulInText", [] { return std::string("<a>\0</a>", 8); }, false, "Zeile 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- images

// A file of the fuzz targets' corpus, which holds small valid samples.
std::string CorpusFile(const std::string& name) {
    std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/tests/fuzz/corpus/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Sample(const std::string& name) { return CorpusFile("image/" + name); }

void PutBigEndian32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}
void PutBigEndian16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value);
}
void PutLittleEndian(std::string& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The PNG with its header's size replaced and the header's checksum made right again.
std::string PngSized(uint32_t width, uint32_t height) {
    std::string png = Sample("klein.png");
    PutBigEndian32(png, 16, width);
    PutBigEndian32(png, 20, height);
    PutBigEndian32(png, 29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
    return png;
}

std::string JpegSized(uint16_t width, uint16_t height) {
    std::string jpeg = MakeJpeg(16, 16, 200, 30, 30);
    const size_t sof = jpeg.find("\xFF\xC0");
    PutBigEndian16(jpeg, sof + 5, height);
    PutBigEndian16(jpeg, sof + 7, width);
    return jpeg;
}

// The TIFF with values of its first directory replaced (tags of one SHORT or LONG).
std::string TiffWith(const std::vector<std::pair<uint16_t, uint32_t>>& values) {
    std::string tiff = Sample("klein.tif");
    auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(tiff[i])); };
    const uint32_t directory = at(4) | at(5) << 8 | at(6) << 16 | at(7) << 24;
    const uint32_t count = at(directory) | at(directory + 1) << 8;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        for (const auto& [tag, value] : values)
            if ((at(entry) | at(entry + 1) << 8) == tag) PutLittleEndian(tiff, entry + 8, value, at(entry + 2) == 3 ? 2 : 4);
    }
    return tiff;
}

// The TIFF whose directory names itself as the next one.
std::string TiffInALoop() {
    std::string tiff = Sample("klein.tif");
    const uint32_t directory = static_cast<unsigned char>(tiff[4]) | static_cast<unsigned char>(tiff[5]) << 8;
    const uint32_t count = static_cast<unsigned char>(tiff[directory]);
    PutLittleEndian(tiff, directory + 2 + 12 * count, directory, 4);
    return tiff;
}

std::string J2kSized(uint32_t width, uint32_t height) {
    std::string j2k = Sample("klein.j2k");
    PutBigEndian32(j2k, 8, width);    // Xsiz
    PutBigEndian32(j2k, 12, height);  // Ysiz
    PutBigEndian32(j2k, 24, width);   // XTsiz: one tile
    PutBigEndian32(j2k, 28, height);  // YTsiz
    return j2k;
}

// The J2K sample with its size and its tiles' size replaced, keeping the one tile-part it has.
std::string J2kTiled(uint32_t width, uint32_t height, uint32_t tileWidth, uint32_t tileHeight) {
    std::string j2k = J2kSized(width, height);
    PutBigEndian32(j2k, 24, tileWidth);
    PutBigEndian32(j2k, 28, tileHeight);
    return j2k;
}

// The sample's main header made into a codestream of the given size whose tiles are all there, each
// a tile-part of empty packets (one layer, five resolutions, three components): it decodes to grey.
std::string J2kWithEveryTile(uint32_t width, uint32_t height, uint32_t tile) {
    const std::string sample = Sample("klein.j2k");
    std::string j2k = sample.substr(0, sample.find("\xFF\x90"));
    PutBigEndian32(j2k, 8, width);
    PutBigEndian32(j2k, 12, height);
    PutBigEndian32(j2k, 24, tile);
    PutBigEndian32(j2k, 28, tile);
    const uint32_t tiles = ((width + tile - 1) / tile) * ((height + tile - 1) / tile);
    const int packets = 15;
    for (uint32_t i = 0; i < tiles; ++i) {
        std::string part = "\xFF\x90" + std::string(10, '\0') + "\xFF\x93" + std::string(packets, '\0');
        PutBigEndian16(part, 2, 10);
        PutBigEndian16(part, 4, static_cast<uint16_t>(i));
        PutBigEndian32(part, 6, static_cast<uint32_t>(part.size()));
        part[11] = 1;   // the tile's one tile-part
        j2k += part;
    }
    return j2k + "\xFF\xD9";
}

std::string TgaHeader(uint8_t type, uint16_t width, uint16_t height, uint8_t depth) {
    std::string tga(18, '\0');
    tga[2] = static_cast<char>(type);
    PutLittleEndian(tga, 12, width, 2);
    PutLittleEndian(tga, 14, height, 2);
    tga[16] = static_cast<char>(depth);
    return tga;
}

std::string Cut(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }
// Without its last bytes: the end of the image data and the end marker.
std::string EndMissing(const std::string& bytes) { return bytes.substr(0, bytes.size() - 20); }

enum class Decoder { Any, Tga, Gui };

struct ImageCase {
    const char* name;
    std::function<std::string()> bytes;
    Decoder decoder;
    int width;    // 0: refused
    int height;
};

class HostileImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(HostileImage, DecodesWithinTheLimitOrIsRefused) {
    const ImageCase& c = GetParam();
    const std::string bytes = c.bytes();
    ASSERT_FALSE(bytes.empty());
    if (c.decoder == Decoder::Gui) {
        const int image = gui::CatchImage(gui::ANY, bytes.data(), bytes.size());
        EXPECT_EQ(image != 0, c.width != 0);
        if (image) {
            EXPECT_EQ(gui::ImageWidth(image), c.width);
            EXPECT_EQ(gui::ImageHeight(image), c.height);
            gui::FreeImage(image);
        }
        return;
    }
    imagecodec::RgbaImage image;
    std::string error;
    const bool decoded = c.decoder == Decoder::Tga ? imagecodec::DecodeTga(bytes.data(), bytes.size(), image, &error)
                                                   : imagecodec::Decode(bytes.data(), bytes.size(), image, &error);
    ASSERT_EQ(decoded, c.width != 0) << error;
    if (!decoded) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.pixels.size(), static_cast<size_t>(c.width) * c.height * 4);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileImage,
    ::testing::Values(
        ImageCase{"PngAsSampled", [] { return Sample("klein.png"); }, Decoder::Any, 8, 6},
        ImageCase{"PngClaims100000Squared", [] { return PngSized(100000, 100000); }, Decoder::Any, 0, 0},
        ImageCase{"PngOnePixelWide100000High", [] { return PngSized(1, 100000); }, Decoder::Any, 0, 0},
        ImageCase{"PngCut", [] { return Cut(Sample("klein.png")); }, Decoder::Any, 0, 0},
        ImageCase{"JpegClaims65500Squared", [] { return JpegSized(65500, 65500); }, Decoder::Any, 0, 0},
        ImageCase{"JpegCut", [] { return Cut(MakeJpeg(64, 64, 10, 200, 10)); }, Decoder::Any, 0, 0},
        ImageCase{"JpegEndMissingIsFilledUp", [] { return EndMissing(MakeJpeg(64, 64, 10, 200, 10)); }, Decoder::Any, 64, 64},
        ImageCase{"ProgressiveJpegEndMissingIsFilledUp", [] { return EndMissing(Sample("progressiv.jpg")); }, Decoder::Any, 8, 6},
        ImageCase{"TiffClaims100000Squared", [] { return TiffWith({{256, 100000}, {257, 100000}}); }, Decoder::Any, 0, 0},
        ImageCase{"TiffStripsBeyondTheFile", [] { return TiffWith({{273, 0x7FFFFFF0}}); }, Decoder::Any, 0, 0},
        ImageCase{"TiffDirectoryPointsAtItself", TiffInALoop, Decoder::Any, 8, 6},
        ImageCase{"TiffCut", [] { return Cut(Sample("klein.tif")); }, Decoder::Any, 0, 0},
        ImageCase{"J2kClaims100000Squared", [] { return J2kSized(100000, 100000); }, Decoder::Any, 0, 0},
        ImageCase{"J2kOf25000TilesInAFewHundredBytes", [] { return J2kTiled(1200, 1000, 8, 6); }, Decoder::Any, 0, 0},
        ImageCase{"J2kWithEveryTile", [] { return J2kWithEveryTile(120, 100, 32); }, Decoder::Any, 120, 100},
        ImageCase{"J2kCut", [] { return Cut(Sample("klein.j2k")); }, Decoder::Any, 0, 0},
        ImageCase{"Jp2Cut", [] { return Cut(Sample("klein.jp2")); }, Decoder::Any, 0, 0},
        ImageCase{"TgaAsSampled", [] { return Sample("klein_rle.tga"); }, Decoder::Tga, 8, 6},
        ImageCase{"TgaClaims65535SquaredWithNoPixels", [] { return TgaHeader(2, 65535, 65535, 24); }, Decoder::Tga, 0, 0},
        ImageCase{"TgaRunPastTheImage", [] { return TgaHeader(11, 2, 2, 8) + "\xFF\x10"; }, Decoder::Tga, 0, 0},
        ImageCase{"TgaIndexBeyondTheColourMap",
                  [] {
                      std::string tga = Sample("palette.tga");
                      tga.back() = '\x09';
                      return tga;
                  },
                  Decoder::Tga, 0, 0},
        ImageCase{"TgaColourMapPastTheEnd",
                  [] {
                      std::string tga = Sample("palette.tga");
                      PutLittleEndian(tga, 5, 65535, 2);
                      return tga;
                  },
                  Decoder::Tga, 0, 0},
        ImageCase{"BmpAsSampled", [] { return Sample("klein.bmp"); }, Decoder::Gui, 8, 6},
        ImageCase{"BmpClaims100000Squared",
                  [] {
                      std::string bmp = Sample("klein.bmp");
                      PutLittleEndian(bmp, 18, 100000, 4);
                      PutLittleEndian(bmp, 22, 100000, 4);
                      return bmp;
                  },
                  Decoder::Gui, 0, 0},
        ImageCase{"NoImageAtAll", [] { return std::string("GIF89a") + std::string(100, '\0'); }, Decoder::Gui, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A JPEG 2000 image whose components need more memory than the pixels the caller allows is decoded at
// the resolution level that fits, as long as it has one; its pixels stay those of the image.
TEST(HostileImageJpeg2000, BeyondTheSampleBudgetALowerResolutionLevelIsDecoded) {
    const std::string j2k = J2kWithEveryTile(1200, 1000, 200);   // 3.6 million samples
    const std::pair<int64_t, std::pair<int, int>> cases[] = {
        {3600000, {1200, 1000}}, {3599999, {600, 500}}, {1200000, {600, 500}}, {1199999, {0, 0}}};
    for (const auto& [maxPixels, size] : cases) {
        SCOPED_TRACE(maxPixels);
        imagecodec::RgbaImage image;
        std::string error;
        ASSERT_EQ(imagecodec::Decode(j2k.data(), j2k.size(), image, &error, maxPixels), size.first != 0) << error;
        EXPECT_EQ(image.width, size.first);
        EXPECT_EQ(image.height, size.second);
        EXPECT_EQ(image.pixels.size(), static_cast<size_t>(size.first) * size.second * 4);
        if (!image.pixels.empty()) {
            EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), image.pixels[0]) +
                          std::count(image.pixels.begin(), image.pixels.end(), uint8_t{255}),
                      static_cast<std::ptrdiff_t>(image.pixels.size()));
        }
    }
}

// The TGA decoder puts each pixel straight into its place, for every order the file may store in.
TEST(HostileImageTga, RowsAndColumnsInEveryStoredOrder) {
    const int width = 3, height = 2;
    auto grey = [](int x, int y) { return static_cast<char>(10 + 10 * x + 100 * y); };   // as shown, top left first
    for (const uint8_t descriptor : {0x00, 0x10, 0x20, 0x30}) {
        SCOPED_TRACE(static_cast<int>(descriptor));
        const bool topFirst = descriptor & 0x20, rightFirst = descriptor & 0x10;
        std::string tga = TgaHeader(3, width, height, 8);
        tga[17] = static_cast<char>(descriptor);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                tga += grey(rightFirst ? width - 1 - column : column, topFirst ? row : height - 1 - row);
        imagecodec::RgbaImage image;
        ASSERT_TRUE(imagecodec::DecodeTga(tga.data(), tga.size(), image));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(static_cast<char>(image.pixels[(static_cast<size_t>(y) * width + x) * 4]), grey(x, y)) << x << "," << y;
    }
}

// ---------------------------------------------------------------- mails

const std::string kMailHead = "From: Fremd <fremd@example.org>\r\nTo: wir@example.org\r\nSubject: Test\r\nMIME-Version: 1.0\r\n";

std::string NestedMultiparts(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        const std::string boundary = "b" + std::to_string(i);
        open += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary + "\r\n";
        close = "\r\n--" + boundary + "--\r\n" + close;
    }
    return kMailHead + open + "Content-Type: text/plain\r\n\r\nTief\r\n" + close;
}

// Nested multiparts whose part headers each end with a line of blanks, deeper than such ends are
// followed.
std::string NestedMultipartsEndedByBlanks(int depth) {
    std::string open;
    for (int i = 0; i < depth; ++i) {
        const std::string boundary = "b" + std::to_string(i);
        open += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n \r\n--" + boundary + "\r\n";
    }
    return kMailHead + open + "Content-Type: text/plain\r\n\t\r\nTief\r\n";
}

// Many multiparts open whose boundaries all begin alike, and many lines that begin like them.
std::string LinesLikeBoundaries(int open, int lines) {
    const std::string stem(2000, 'g');
    std::string raw = kMailHead;
    for (int i = 0; i < open; ++i) raw += "Content-Type: multipart/mixed; boundary=\"" + stem + std::to_string(i) + "\"\r\n \r\n--" + stem + std::to_string(i) + "\r\n";
    return raw + "Content-Type: text/plain\r\n\r\n" + Repeat("--" + stem + "x\r\n", lines);
}

std::string ForwardedInForwarded(int depth) {
    std::string open;
    for (int i = 0; i < depth; ++i) open += "Content-Type: message/rfc822\r\n\r\n" + kMailHead;
    return kMailHead + open + "Content-Type: text/plain\r\n\r\nInnen\r\n";
}

// DER of a PKCS #7 signature that carries its content, signed by nobody (enough to be read).
std::string Der(unsigned char tag, const std::string& content) {
    std::string length;
    for (size_t n = content.size(); n > 0; n >>= 8) length.insert(length.begin(), static_cast<char>(n & 0xFF));
    std::string out(1, static_cast<char>(tag));
    if (content.size() < 128) out += static_cast<char>(content.size());
    else out += static_cast<char>(0x80 | length.size()) + length;
    return out + content;
}

std::string SignedPart(const std::string& content) {
    const std::string pkcs7 = "\x2A\x86\x48\x86\xF7\x0D\x01\x07";
    const std::string encapsulated = Der(0x30, Der(0x06, pkcs7 + "\x01") + Der(0xA0, Der(0x04, content)));
    const std::string signedData = Der(0x30, Der(0x02, "\x01") + Der(0x31, "") + encapsulated + Der(0x31, ""));
    const QByteArray der = QByteArray::fromStdString(Der(0x30, Der(0x06, pkcs7 + "\x02") + Der(0xA0, signedData)));
    return "Content-Type: application/pkcs7-mime; smime-type=signed-data; name=\"smime.p7m\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" + der.toBase64(QByteArray::Base64Encoding).toStdString() + "\r\n";
}

std::string TextWithAttachment(int n) {
    return "Content-Type: multipart/mixed; boundary=\"i\"\r\n\r\n--i\r\nContent-Type: text/plain\r\n\r\nInnen " +
           std::to_string(n) + "\r\n--i\r\nContent-Type: application/octet-stream; name=\"innen" + std::to_string(n) +
           ".bin\"\r\n\r\n" + std::string(static_cast<size_t>(n) + 1, 'x') + "\r\n--i--\r\n";
}

std::string SignedInSigned(int depth) {
    std::string part = TextWithAttachment(depth);
    for (int i = 0; i < depth; ++i) part = SignedPart(part);
    return kMailHead + part;
}

std::string SignedSideBySide(int count) {
    std::string raw = kMailHead + "Content-Type: multipart/mixed; boundary=\"s\"\r\n\r\n";
    for (int i = 0; i < count; ++i) raw += "--s\r\n" + SignedPart(TextWithAttachment(i));
    return raw + "--s--\r\n";
}

struct MailCase {
    const char* name;
    std::function<std::string()> raw;
};

class HostileMail : public ::testing::TestWithParam<MailCase> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(maillib::BindMailLibrary()); }
};

// A mail is read or refused with a reason; every attachment it lists can be taken out.
TEST_P(HostileMail, IsReadOrRefusedAndItsAttachmentsComeOut) {
    const MailCase& c = GetParam();
    const std::string raw = c.raw();
    maillib::ParsedMail mail;
    std::string error;
    if (!maillib::ParseMail(raw, mail, error)) {
        EXPECT_EQ(error, "Die Nachricht ist nicht lesbar.");
        return;
    }
    for (size_t i = 0; i < mail.attachments.size(); ++i) {
        std::string bytes;
        EXPECT_TRUE(maillib::ExtractAttachment(raw, i, bytes, error)) << error;
        EXPECT_EQ(static_cast<int64_t>(bytes.size()), mail.attachments[i].size) << mail.attachments[i].name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileMail,
    ::testing::Values(
        MailCase{"MultipartsNested100Deep", [] { return NestedMultiparts(100); }},
        MailCase{"MultipartsNested20000Deep", [] { return NestedMultiparts(20000); }},
        MailCase{"ForwardedMailsNested2000Deep", [] { return ForwardedInForwarded(2000); }},
        MailCase{"BoundaryNeverOccurs",
                 [] { return kMailHead + "Content-Type: multipart/mixed; boundary=\"fehlt\"\r\n\r\nSchöne Grüße\r\n"; }},
        MailCase{"SubjectFoldedOver4Megabytes", [] { return "Subject: " + Repeat("x\r\n ", 1u << 20) + "\r\n\r\nText"; }},
        MailCase{"HundredThousandHeaders", [] { return Repeat("X-A: b\r\n", 100000) + "\r\nText"; }},
        MailCase{"HundredThousandFieldsFoldedAfterBlankLines", [] { return Repeat("X-A: b\r\n \r\n c\r\n", 100000) + "\r\nText"; }},
        MailCase{"Base64AttachmentOfGarbage",
                 [] {
                     return kMailHead + "Content-Type: multipart/mixed; boundary=\"g\"\r\n\r\n--g\r\nContent-Type: "
                                        "application/pdf; name=\"a.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                            Repeat("!!==**", 10000) + "\r\n--g--\r\n";
                 }},
        MailCase{"EncodedWordsOfUnknownCharsets",
                 [] {
                     return "From: =?x-unbekannt?B?w7w=?= <a@b>\r\nSubject: =?utf-8?Q?=FF=FE?= =?iso-8859-1?B?!!?=\r\n"
                            "Content-Type: text/plain; charset=x-unbekannt\r\n\r\n\xFC\xFF\r\n";
                 }},
        MailCase{"ParameterAfterSixtyThousandSemicolons",
                 [] {
                     return kMailHead + "Content-Type: multipart/mixed; boundary=\"p\"\r\n\r\n--p\r\nContent-Type: "
                                        "application/pdf\r\nContent-Disposition: attachment" +
                            std::string(60000, ';') + " filename=\"a.pdf\"\r\n\r\n%PDF\r\n--p--\r\n";
                 }},
        MailCase{"SignedContentNested12Deep", [] { return SignedInSigned(12); }},
        MailCase{"SignedPartsSideBySide", [] { return SignedSideBySide(8); }},
        MailCase{"NulBytesEverywhere", [] { return std::string("Subject: a\0b\r\n\r\n\0\0\0", 18); }},
        MailCase{"NoMailAtAll", [] { return std::string(); }},
        MailCase{"PartHeadersEndedByBlanksNested20000Deep", [] { return NestedMultipartsEndedByBlanks(20000); }},
        MailCase{"HundredThousandPartsEndedByBlanks",
                 [] {
                     return kMailHead + "Content-Type: multipart/mixed; boundary=\"h\"\r\n\r\n" +
                            Repeat("--h\r\nContent-Type: text/plain\r\n \r\nText\r\n", 100000) + "--h--\r\n";
                 }},
        MailCase{"TenThousandLinesLikeSixtyFourBoundaries", [] { return LinesLikeBoundaries(64, 10000); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A header field of megabytes costs the parser the square of its lines: it is cut after 64 KiB at a
// line's end, and what follows it is read as usual.
TEST(HostileMailHeader, AFieldOfMegabytesIsCutAndTheRestIsRead) {
    ASSERT_TRUE(maillib::BindMailLibrary());
    const std::string rest = "\r\nFrom: Fremd <fremd@example.org>\r\nContent-Type: text/plain\r\n\r\nText";
    const std::pair<std::string, std::string> cases[] = {
        {"Subject: " + Repeat("x\r\n ", 1u << 20) + "x" + rest, "x x x"},
        {"Subject: " + std::string(4u << 20, 'y') + rest, "yyy"},
    };
    for (const auto& [raw, start] : cases) {
        SCOPED_TRACE(start);
        maillib::ParsedMail mail;
        std::string error;
        ASSERT_TRUE(maillib::ParseMail(raw, mail, error)) << error;
        EXPECT_EQ(mail.subject.rfind(start, 0), 0u);
        EXPECT_GT(mail.subject.size(), 30000u);
        EXPECT_LE(mail.subject.size(), 64u * 1024);
        EXPECT_EQ(mail.fromAddress, "fremd@example.org");
        EXPECT_NE(mail.bodyPLAIN.find("Text"), std::string::npos);
    }
}

// A date of megabytes is read or refused, fast: comments, colons, month names and whole dates by the
// hundred thousand.
TEST(HostileMailDate, EveryTextIsReadOrRefused) {
    const std::pair<std::string, bool> cases[] = {
        {std::string(1u << 20, '('), false},
        {Repeat("(a", 1u << 20) + "12 Nov 2002 11:36:12", false},
        {"12 Nov 2002 11:36:12 " + Repeat("(a)", 1u << 20), true},
        {Repeat("1:", 1u << 20), false},
        {Repeat("Nov ", 1u << 20) + "12 Nov 2002 11:36:12", true},
        {Repeat("12 Nov 2002 11:36:12 ", 100000), true},
        {"12 Nov " + std::string(1u << 20, '9') + " 11:36:12", false},
    };
    for (const auto& [text, read] : cases) {
        maillib::MailDate date;
        EXPECT_EQ(maillib::ReadMailDate(text, date), read) << text.substr(0, 40);
    }
}

// The text of an HTML body: every input ends, and fast (many '&' without ';' once cost the square).
// A reference to no character, a surrogate or NUL reads as U+FFFD, as the view shows it.
TEST(HostileHtml, EveryBodyBecomesText) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(4u << 20, '&'), std::string(4u << 20, '&')},
        {Repeat("<pre>", 1000000) + "a  b", ""},   // nested a million deep: given up within the parse's bound
        {"<script>" + std::string(1u << 20, 'x'), ""},
        {"x<!-- offen" + std::string(1u << 20, '-'), "x"},
        {"&#99999999;&#x7FFFFFF;&#xD800;&#0;a", Repeat(replacement, 4) + "a"},
        {"&#;&#-65;&#x0x41;&# 65;&#65;", "&#;&#-65;" + replacement + "x41;&# 65;A"},   // no number: as written
        {Repeat("<", 1u << 20) + ">b", Repeat("<", 1u << 20) + ">b"},   // no tag opens: text
        {"<a " + Repeat("x", 1u << 20) + "=1>d", "d"},
        {"<b " + Repeat("a ", 1u << 20) + ">e", ""},   // a million attributes to compare: given up
    };
    for (const auto& [html, text] : cases) EXPECT_EQ(maillib::HtmlToText(html), text) << html.substr(0, 40);
}

// The process's resident memory in KB as the kernel counts it ("VmRSS", or "VmHWM": the highest since
// RestartResidentPeak); -1 where it does not tell. The sanitizer's allocator holds what is freed for a
// while, so its count says nothing of what a parse holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryTells = false;
#else
constexpr bool kResidentMemoryTells = true;
#endif
long ResidentKb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0 && line.size() > std::strlen(field) && line[std::strlen(field)] == ':')
            return std::atol(line.c_str() + std::strlen(field) + 1);
    return -1;
}
bool RestartResidentPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// Runs parse and checks that the HTML parses held no more than their budget, by their own count and
// by the kernel's count of the process's pages (past what it held before, with room for the text
// made and the threads), and gave it all back.
void ExpectWithinTheMemoryBudget(const std::function<void()>& parse, const std::string& what) {
    maillib::TakeHtmlParsePeak();
    const bool resident = kResidentMemoryTells && RestartResidentPeak();
    const long before = ResidentKb("VmRSS");
    parse();
    EXPECT_LE(maillib::TakeHtmlParsePeak(), maillib::kHtmlParseMemory) << what;
    EXPECT_EQ(maillib::TakeHtmlParsePeak(), 0u) << what << ": not all given back";
    if (resident) {
        EXPECT_LE(ResidentKb("VmHWM") - before, long((maillib::kHtmlParseMemory + (size_t(32) << 20)) >> 10)) << what;
    }
}

// Each parse is bounded in time for every markup, also work that allocates nothing, and in the memory
// that it really holds: what would cost minutes or more than the budget is given up and reads as no
// text. Markup that looks alike but costs little is read whole.
TEST(HostileHtml, EveryMarkupIsReadOrGivenUpWithinItsBounds) {
    for (const HostileHtml& hostile : HostileHtmlCases())
        ExpectWithinTheMemoryBudget([&] { EXPECT_EQ(maillib::HtmlToText(hostile.html).size(), 0u) << hostile.name; }, hostile.name);
    const std::vector<std::pair<std::string, std::string>> read = {
        {"<table>" + std::string(1u << 20, 'x'), std::string(1u << 20, 'x')},   // fostered out of one table
        {Repeat("<select>", 50000) + std::string(500000, 'y'), std::string(500000, 'y')},   // each closes the one before
        {Repeat("<b><i>x</b></i>", 10000), std::string(10000, 'x')},
        {Repeat("<ul><li>", 1000) + "z", "z"},
    };
    for (const auto& [html, text] : read) EXPECT_EQ(maillib::HtmlToText(html), text) << html.substr(0, 40);
}

// A newsletter of 1 MB (a table of articles with links, styles and entities) is read to its end.
TEST(HostileHtml, AWellFormedNewsletterOfOneMbIsReadWhole) {
    std::string html = "<!DOCTYPE html><html><head><style>td{font:12px Arial}</style></head><body><table>";
    int articles = 0;
    while (html.size() < (1u << 20))
        html += "<tr><td style=\"padding:4px\"><a href=\"https://example.org/a?id=" + std::to_string(++articles) +
                "&amp;x=1\">Artikel</a></td><td><span style=\"font-weight:bold\">Gr&uuml;&szlig;e aus M&uuml;nchen</span> "
                "&ndash; mehr Text.<br>Zeile zwei &euro; 12,50</td></tr>\n";
    html += "</table><p>Abmelden</p></body></html>";
    const std::string text = maillib::HtmlToText(html);
    const std::string row = "Artikel Grüße aus München – mehr Text.\nZeile zwei € 12,50\n";
    int found = 0;
    for (size_t at = text.find(row); at != std::string::npos; at = text.find(row, at + row.size())) ++found;
    EXPECT_EQ(found, articles);
    EXPECT_TRUE(text.size() > 8 && text.compare(text.size() - 8, 8, "Abmelden") == 0) << text.substr(text.size() - 40);
}

// One budget for all threads: eight parses at once, which together would hold more than it, hold no
// more; each is read whole or given up.
TEST(HostileHtml, ParsesOnThreadsAtOnceShareOneMemoryBudget) {
    const std::string html = Repeat("<p>x", 1u << 17);
    const std::string text = Repeat("x\n", (1u << 17) - 1) + "x";
    ASSERT_EQ(maillib::HtmlToText(html), text);   // alone
    std::vector<std::string> results(8);
    ExpectWithinTheMemoryBudget(
        [&] {
            std::vector<std::thread> threads;
            for (std::string& result : results) threads.emplace_back([&] { result = maillib::HtmlToText(html); });
            for (std::thread& thread : threads) thread.join();
        },
        "eight threads");
    for (const std::string& result : results) EXPECT_TRUE(result.empty() || result == text) << result.size();
}

// ---------------------------------------------------------------- IMAP answers

struct ImapCase {
    const char* name;
    std::function<std::string()> answers;   // everything the server says, whatever it is asked
    const char* failedStep;                  // "" when every step works
    const char* reason;                      // part of the reason of the failed step
};

const std::string kGreeting = "* OK bereit\r\n";

class HostileImap : public ::testing::TestWithParam<ImapCase> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(maillib::BindMailLibrary()); }
};

// Each step works or fails with a German reason; none waits for the time-out.
TEST_P(HostileImap, EveryStepWorksOrSaysWhy) {
    const ImapCase& c = GetParam();
    CannedServer server;
    ASSERT_NE(server.port, 0);
    const std::string answers = c.answers();
    std::thread serving([&] { server.ServeOne(answers.data(), answers.size()); });
    const ImapWalk walk = WalkImapSync(server.port);
    serving.join();
    EXPECT_EQ(walk.failedStep, c.failedStep) << walk.error;
    EXPECT_NE(walk.error.find(c.reason), std::string::npos) << walk.error;
    if (walk.failedStep.empty()) {
        EXPECT_EQ(walk.folders, (std::vector<std::string>{"INBOX", "Gesendete Äbjekte", "A&B "}));
        ASSERT_EQ(walk.mails.size(), 2u);
        EXPECT_EQ(walk.mails[0].mail.subject, "Hallo");
        EXPECT_EQ(walk.mails[0].message.flags, (std::vector<std::string>{"\\Seen", "$Label1"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileImap,
    ::testing::Values(
        ImapCase{"AWholeSyncAsSampled", [] { return CorpusFile("imap/sync.txt"); }, "", ""},
        ImapCase{"NoImapServer", [] { return std::string("HTTP/1.1 400 Bad Request\r\n\r\n"); }, "connect",
                 "Die Antwort des Servers ist nicht lesbar."},
        ImapCase{"SilentAfterTheGreeting", [] { return kGreeting; }, "login", "Die Verbindung zum Server wurde unterbrochen"},
        ImapCase{"CapabilitiesAskedForAndNoneNamed", [] { return kGreeting + "1 OK fertig\r\n"; }, "login",
                 "Die Verbindung zum Server wurde unterbrochen"},
        ImapCase{"LiteralCutShort",
                 [] { return kGreeting + "* CAPABILITY IMAP4rev1\r\n1 OK\r\n* LIST () \"/\" {100}\r\nINBOX"; }, "login",
                 "Die Verbindung zum Server wurde unterbrochen"},
        ImapCase{"LiteralOfFourGigabytesAnnounced",
                 [] { return kGreeting + "* CAPABILITY IMAP4rev1\r\n1 OK\r\n* LIST () \"/\" {4294967295}\r\nINBOX"; }, "connect",
                 "Der Server kündigt eine Antwort von mehr als 1 GB an"},
        ImapCase{"BodyStructureNested100000Deep",
                 [] {
                     return kGreeting + "* 1 FETCH (BODYSTRUCTURE " + Repeat("(", 100000) + "\"text\" \"plain\"" +
                            Repeat(")", 100000) + ")\r\n";
                 },
                 "connect", "Die Antwort des Servers ist zu tief verschachtelt"},
        ImapCase{"ListsNested100000DeepBehindALiteralInText",
                 [] {
                     return kGreeting + "* OK Hinweis {500000}\r\n* 1 FETCH (BODYSTRUCTURE " + Repeat("(", 100000) +
                            Repeat(")", 100000) + ")\r\n";
                 },
                 "connect", "Die Antwort des Servers ist zu tief verschachtelt"},
        // Parentheses in a mail's text are counted by line as they open and close: many on a line are no nesting.
        ImapCase{"AMailTextWithManyParenthesesOnItsLines",
                 [] {
                     std::string answers = CorpusFile("imap/sync.txt");
                     const std::string small = "RFC822.SIZE 17 BODY[] {17}\r\nSubject: x\r\n\r\nT\r\n";
                     const std::string text = "Subject: x\r\n\r\n" + Repeat("()", 30000) + "\r\n" + Repeat("(", 999) +
                                              Repeat(")", 999) + "(\r\n" + Repeat("(", 999) + "\r\n";
                     const std::string size = std::to_string(text.size());
                     const size_t at = answers.find(small);
                     if (at == std::string::npos) return std::string("the sample has changed");
                     return answers.replace(at, small.size(), "RFC822.SIZE " + size + " BODY[] {" + size + "}\r\n" + text);
                 },
                 "", ""},
        ImapCase{"MillionFlags",
                 [] { return kGreeting + "* 1 FETCH (FLAGS (" + Repeat("\\Seen ", 1000000) + "))\r\n"; }, "login",
                 "Die Verbindung zum Server wurde unterbrochen"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
