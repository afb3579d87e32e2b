// The XML the program reads: the tree of the Word layer (written back, it must parse again), the
// database structure file, a table layout and the dashboard's layout file.
#include <cstdint>
#include <string>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "core/db_update.h"
#include "core/settings.h"
#include "fuzz_support.h"
#include "letters/letters.h"
#include "letters/word_table_layouts.h"
#include "platform/word/word_xml.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzStartGui(argc, argv);
    gDataDir = FuzzFolder() + "/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string reason;

    word::xml::Document tree;
    if (word::xml::Parse(text, tree, reason)) {
        word::xml::Document again;
        FUZZ_CHECK(word::xml::Parse(word::xml::Serialize(tree), again, reason));
    } else {
        FUZZ_CHECK(!reason.empty());
    }

    DBUpdateInstance structure;
    if (!mDBUpdate_ParseXML(structure, text)) FUZZ_CHECK(!structure.lastError.empty() && structure.tables.empty());

    WordTableStructure layout;
    if (!WordTable_FromXml(text, layout, reason)) FUZZ_CHECK(!reason.empty());

    gDashboardItems.clear();
    Dashboard_AddItem("Aufgaben", 0);
    Dashboard_AddItem("Termine", 0);
    FuzzWriteFile("dashboard.xml", data, size);
    Dashboard_LoadLayout();
    return 0;
}
