// Program-wide state of the application core. Every value starts as 0 or empty; the entry and
// InitApp set the ones that differ.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

// gRowColors and gMonthNames are in core/helpers.h: the lists and the calendar of the subsystems use them.
// The gadget number of the page the main window shows; 0 until the main window is built.
extern int gCurrentPage;

// A gadget built from a plug-in's page description.
struct PluginGadgetData {
    std::string name;
    int kind = 0;            // 12 = multi-column list, 1 = button, else no gadget
    int x = 0, y = 0, width = 0, height = 0;
    int flags = 0;
    std::string text;        // button caption or title of the list's first column
    std::string titleWidth;  // width of the list's first column, as digits
    std::string spare;
    std::string columns;     // "{index.title.width,...}"
    int gadget = 0;          // 0 when the kind creates none
};

// One plug-in page of the module bar.
struct PluginData {
    std::string name;
    int barPosition = 0;     // 1-based; entry and page only when above 0
    void* library = nullptr;
    int pageContainer = 0;
    int barEntryId = 0;
    std::string description;
    std::vector<PluginGadgetData> gadgets;
    void (*showProcedure)() = nullptr;
    // The library's page description for a page of that size (UTF-8); null gives an empty page.
    const char* (*getMUIData)(int width, int height) = nullptr;
    // Tells the library the gadget built for a record name (0 for none). The name stays valid as
    // long as the page: the host keeps every copy it hands out in gadgetNames.
    void (*setGadget)(const char* name, int gadget) = nullptr;
    std::list<std::string> gadgetNames;
    std::string loaderText1, loaderText2, loaderText3, loaderText4;   // the loader's own use
    int64_t loaderValue = 0;
};

// Nothing fills it: no plug-in loader exists.
extern std::vector<PluginData> gPluginList;
