// What the Word layer's sources share: the package in memory, the document record and helpers.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/word/word.h"
#include "platform/word/word_xml.h"

namespace word {

// Limits that keep a damaged or hostile file from eating the machine.
constexpr size_t MAX_ENTRIES = 2000;
constexpr size_t MAX_PART_BYTES = 64u << 20;

struct PackageEntry {
    std::string name;
    std::string data;
    time_t mtime = 0;
    bool directory = false;
};

// Reads every entry of a ZIP file into memory, within the limits.
bool ReadPackage(const std::string& path, std::vector<PackageEntry>& entries, std::string& reason);
// Writes the entries (deflated, in the given order) to path.
bool WritePackage(const std::string& path, const std::vector<PackageEntry>& entries, std::string& reason);

struct Document {
    int64_t app = 0;
    std::string folder;   // private, removed on Close
    std::vector<PackageEntry> entries;
    std::string mainName;
    xml::Document main;
    bool mainDirty = false;
    std::string headerName;   // "" = the first section has no default header
    xml::Document header;
    bool headerDirty = false;
    std::map<int64_t, xml::Node*> paragraphIds;
    int64_t nextParagraphId = 1;
};

// Finds the main part and the first section's default header and parses both.
bool LoadParts(Document& doc, std::string& reason);
// Puts the changed parts back into the entries.
void StoreParts(Document& doc);

xml::Node* Body(const Document& doc);
// Text of one paragraph as Word shows it, without box text, deleted text and field codes.
std::string ParagraphText(const xml::Node* p);

std::vector<TextItem> TextsOf(Document& doc);
// The paragraphs of a header, footer or notes part outside its boxes, then each box's, as Texts gives them.
std::vector<std::string> PartTexts(xml::Node* root);
std::vector<PlacedText> UnreplacedTextsOf(Document& doc);
int ReplaceIn(Document& doc, const Replacements& pairs, unsigned areas);
std::vector<ParagraphInfo> ParagraphsOf(Document& doc);
int ReplaceInOneParagraph(Document& doc, int64_t paragraph, const Replacements& pairs);
bool TableInPlaceOf(Document& doc, int64_t paragraph, const TablePlan& plan, TableWidths& widths,
                    std::string& reason);

// Finds LibreOffice and, once per run, sees that it answers.
bool CheckOffice(std::string& reason);

// Folders and files.
std::string MakePrivateFolder(const std::string& prefix, std::string& reason);
void RemoveFolder(const std::string& path);
std::string LowerAscii(std::string s);

// The value as it may stand in XML: invalid UTF-8 and forbidden characters dropped, every kind of
// line end turned into "\n".
std::string CleanValue(const std::string& value);

}  // namespace word
