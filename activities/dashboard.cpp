// Dashboard tiles: registration, setters by name, shortcuts and pins, and the layout file.
#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/record_kinds.h"
#include "core/settings.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_requester.h"

// Keeps the dashboard's tiles in one list and carries their position and visibility between runs
// in an XML file. Tiles are either registered by code and then completed by setters that look them
// up by name, or they are shortcuts to a record, made by a pin or read back from the file.
// Registration has to come before Dashboard_LoadLayout, because a file entry for a registered tile
// only moves a tile already in the list, while a shortcut entry creates its tile. Nothing here
// saves by itself after a change; Dashboard_SaveLayout writes the list as it stands.
std::list<DashboardItemData> gDashboardItems;
std::string gDashboardMenuItem;
const DashboardItemData* gDashboardMenuTile = nullptr;

namespace {

constexpr int64_t kTileColour = gui::RGB(149, 149, 255);

struct ShortcutKind {
    const char* kind;
    DashboardPainter painter;
};

// The kind texts are also stored in the layout file. Changing one, or removing a row, makes the
// load skip the shortcuts saved under it.
const ShortcutKind kShortcutKinds[] = {
    {DASHBOARD_KIND_VORLAGE, Dashboard_PaintVorlageShortcut},
    {DASHBOARD_KIND_ADRESSE, Dashboard_PaintAdresseShortcut},
    {DASHBOARD_KIND_PROJEKT, Dashboard_PaintProjektShortcut},
    {DASHBOARD_KIND_DOKUMENT, Dashboard_PaintDokumentShortcut},
    {DASHBOARD_KIND_MAIL, Dashboard_PaintMailShortcut},
    {DASHBOARD_KIND_AUFGABE, Dashboard_PaintAufgabeShortcut},
    {DASHBOARD_KIND_ANGEBOT, Dashboard_PaintAngebotShortcut},
};

// The result points into the static table and stays valid; nullptr means an unknown kind.
const ShortcutKind* FindKind(const std::string& kind) {
    for (const ShortcutKind& k : kShortcutKinds)
        if (kind == k.kind) return &k;
    return nullptr;
}

// Names need not be unique: every tile of that name is changed. An unknown name changes nothing,
// and the result is 0 either way, so a setter called before the registration has no effect and
// gives no sign of it.
template <typename Fn>
int ForEachNamed(const std::string& name, Fn&& fn) {
    for (DashboardItemData& tile : gDashboardItems)
        if (tile.name == name) fn(tile);
    return 0;
}

// Appends at the end, which lets callers reach the new tile through gDashboardItems.back(). The
// reference stays valid while the list grows, since a std::list does not move its elements.
DashboardItemData& AppendTile(const std::string& name, int64_t flag) {
    DashboardItemData& tile = gDashboardItems.emplace_back();
    tile.name = name;
    tile.flag = flag;
    tile.colour = kTileColour;
    return tile;
}

// Visibility has to be changed through here so that the flag in the tile's thread data, where
// there is any, follows. Only the value 1 counts as shown there.
void SetShown(DashboardItemData& tile, int64_t isOnDashboard) {
    tile.isOnDashboard = isOnDashboard;
    if (tile.thread) tile.thread->shown = isOnDashboard == 1;
}

// A shortcut made by a pin: shown at (0, 0) at the next drawing.
int PinShortcut(const std::string& name, const char* kind, int64_t id) {
    Dashboard_AddShortcut(name, kind, id);
    // Uses the last tile rather than the name, as another tile may have the same one. There is no
    // search for an existing shortcut, so pinning a record twice gives two tiles.
    SetShown(gDashboardItems.back(), 1);
    return 0;
}

// ---------------------------------------------------------------- layout file

void AppendAttribute(std::string& out, const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += "=\"";
    // Only the value passes through XmlAttributeText; the name is written as it is and must be a
    // valid attribute name.
    out += XmlAttributeText(value);
    out += '"';
}

// Limits a number from the file instead of letting it wrap: 3000000000 becomes 2147483647.
int32_t ClampTo32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Attributes missing from an element keep these defaults, so an entry without isDynmicModul is
// treated as one for a registered tile.
struct LayoutEntry {
    std::string item;
    int64_t x = 0, y = 0, isOnDashboard = 0, isDynmicModul = 0, extraValue = 0;
    std::string kind;
};

void ApplyLayoutEntry(const LayoutEntry& entry) {
    if (entry.isDynmicModul != 0) {
        // Dashboard_AddShortcut would accept an unknown kind and leave the tile without a painter
        // from the table. The entry is dropped instead, and the next save no longer contains it.
        if (!FindKind(entry.kind)) return;
        Dashboard_AddShortcut(entry.item, entry.kind, entry.extraValue);
        // The tile just appended; a search by name could also move other tiles with the same
        // caption.
        DashboardItemData& tile = gDashboardItems.back();
        tile.x = ClampTo32(entry.x);
        tile.y = ClampTo32(entry.y);
        SetShown(tile, entry.isOnDashboard);
        return;
    }
    // No tile is created here: an entry whose tile is no longer registered has no effect.
    ForEachNamed(entry.item, [&](DashboardItemData& tile) {
        tile.x = ClampTo32(entry.x);
        tile.y = ClampTo32(entry.y);
        SetShown(tile, entry.isOnDashboard);
    });
}

struct LayoutReader {
    // Number of open elements: 1 inside the document element, 2 inside an entry. The start handler
    // counts up before its test and the end handler counts down for every element, so both must
    // run for each one to keep the level right.
    int depth = 0;
};

void XMLCALL OnLayoutElement(void* data, const XML_Char* /*name*/, const XML_Char** attributes) {
    auto* reader = static_cast<LayoutReader*>(data);
    // Only the children of the document element are entries, whatever their names.
    if (++reader->depth != 2) return;
    LayoutEntry entry;
    // Expat passes names and values in turn, ended by a null pointer, hence the step of 2. The
    // order of the attributes does not matter and unknown ones are ignored.
    for (int i = 0; attributes[i]; i += 2) {
        const std::string key = attributes[i], value = attributes[i + 1];
        if (key == "Item") entry.item = value;
        else if (key == "x") entry.x = TextToInt(value);
        else if (key == "y") entry.y = TextToInt(value);
        else if (key == "isOnDashboard") entry.isOnDashboard = TextToInt(value);
        else if (key == "isDynmicModul") entry.isDynmicModul = TextToInt(value);
        else if (key == "extraValue") entry.extraValue = TextToInt(value);
        else if (key == "internNamedFunction") entry.kind = value;
    }
    ApplyLayoutEntry(entry);
}

void XMLCALL OnLayoutElementEnd(void* data, const XML_Char* /*name*/) { --static_cast<LayoutReader*>(data)->depth; }

// False only when the file cannot be opened; an empty file gives true with no bytes. Binary mode
// keeps the bytes unchanged, so the copy of a damaged file matches it exactly.
bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A damaged file may have been applied only in part, and the next save replaces it with the tiles
// then in the list. The copy keeps the entries that were not read.
void KeepDamagedLayout(const std::string& path, const std::string& bytes) {
    const std::string copy = path + ".defekt";
    std::string reason;
    if (WriteFileAtomically(copy, bytes, reason))
        gui::MessageRequester("Hinweis",
                              "Die Datei dashboard.xml ist beschädigt. Eine Kopie wurde unter \"" + copy +
                                  "\" gesichert.",
                              gui::MB_ICONWARNING);
    else
        gui::MessageRequester("Hinweis",
                              "Die Datei dashboard.xml ist beschädigt. Eine Kopie unter \"" + copy +
                                  "\" konnte nicht angelegt werden (" + reason + ").",
                              gui::MB_ICONWARNING);
}

}  // namespace

// ---------------------------------------------------------------- registration and setters

int Dashboard_AddSqlItem(const std::string& name, const std::string& sql, int column, int64_t flag) {
    DashboardItemData& tile = AppendTile(name, flag);
    tile.isSQL = 1;
    tile.sql = sql;
    tile.column = column;
    return 0;
}

int Dashboard_AddItem(const std::string& name, int64_t flag) {
    AppendTile(name, flag);
    return 0;
}

int Dashboard_SetItemTitle(const std::string& name, const std::string& title) {
    return ForEachNamed(name, [&](DashboardItemData& t) { t.title = title; });
}
int Dashboard_SetItemIcon(const std::string& name, int image) {
    return ForEachNamed(name, [&](DashboardItemData& t) { t.icon = image; });
}
int Dashboard_SetItemColor(const std::string& name, int64_t colour) {
    return ForEachNamed(name, [&](DashboardItemData& t) { t.colour = colour; });
}
int Dashboard_SetItemAction(const std::string& name, DashboardAction action) {
    return ForEachNamed(name, [&](DashboardItemData& t) { t.action = action; });
}
int Dashboard_SetItemExtraValue(const std::string& name, int64_t value) {
    return ForEachNamed(name, [&](DashboardItemData& t) { t.extraValue = value; });
}
int Dashboard_SetItemPainter(const std::string& name, DashboardPainter painter) {
    return ForEachNamed(name, [&](DashboardItemData& t) { t.painter = painter; });
}
int Dashboard_SetItemDataProc(const std::string& name, DashboardDataProc dataProc) {
    return ForEachNamed(name, [&](DashboardItemData& t) { t.dataProc = dataProc; });
}
int Dashboard_SetItemPluginFlag(const std::string& name, int64_t pluginFlag) {
    return ForEachNamed(name, [&](DashboardItemData& t) { t.pluginFlag = pluginFlag; });
}
int Dashboard_SetItemSqlParams(const std::string& name, DashboardSqlParams params) {
    return ForEachNamed(name, [&](DashboardItemData& t) { t.sqlParams = params; });
}
// Goes through SetShown, so a tile's thread data learns of the change as well.
int Dashboard_PlaceItem(const std::string& name, int32_t x, int32_t y, int64_t isOnDashboard) {
    return ForEachNamed(name, [&](DashboardItemData& t) {
        t.x = x;
        t.y = y;
        SetShown(t, isOnDashboard);
    });
}

// ---------------------------------------------------------------- shortcuts and pins

int Dashboard_AddShortcut(const std::string& name, const std::string& kind, int64_t recordID) {
    // The new tile is not marked as shown here; PinShortcut and ApplyLayoutEntry do that
    // afterwards on the last tile of the list.
    DashboardItemData& tile = AppendTile(name, 0);
    tile.isDynmicModul = 1;
    tile.extraValue = recordID;
    tile.kind = kind;
    if (const ShortcutKind* k = FindKind(kind)) tile.painter = k->painter;
    return 0;
}

int Dashboard_PinVorlage(int64_t docID) {
    if (docID < 1) return 0;
    const std::string name = VorlageCaption(docID);
    // Without a caption no tile is made.
    if (name.empty()) return 0;
    return PinShortcut(name, DASHBOARD_KIND_VORLAGE, docID);
}
int Dashboard_PinAdresse(int64_t adrID) {
    if (adrID < 1) return 0;
    // The caption is taken once, at the pin, and saved as the tile's name; the link to the record
    // is the ID in extraValue.
    return PinShortcut(GetAdresseText(adrID, ADRESSE_TEXT_ANREDE_NAME), DASHBOARD_KIND_ADRESSE, adrID);
}
int Dashboard_PinProjekt(int64_t projID) {
    if (projID < 1) return 0;
    return PinShortcut(GetProjektText(projID, 0), DASHBOARD_KIND_PROJEKT, projID);
}
int Dashboard_PinDokument(int64_t docID) {
    if (docID < 1) return 0;
    return PinShortcut(GetDokumentName(docID), DASHBOARD_KIND_DOKUMENT, docID);
}
int Dashboard_PinMail(int64_t accountID) {
    if (accountID < 1) return 0;
    return PinShortcut(MailKontoCaption(accountID), DASHBOARD_KIND_MAIL, accountID);
}
int Dashboard_PinAngebot(int64_t angebotID) {
    if (angebotID < 1) return 0;
    return PinShortcut(AngebotCaption(angebotID), DASHBOARD_KIND_ANGEBOT, angebotID);
}
int Dashboard_PinAufgabe(int64_t aufgabeID) {
    if (aufgabeID < 1) return 0;
    // The caption needs the task's data, so an ID that FindAufgabe does not know ends in a message
    // and no tile.
    const AufgabeData* aufgabe = FindAufgabe(aufgabeID);
    if (!aufgabe) {
        gui::MessageRequester("Fehler",
                              "Die Instanz der Aufgabe [" + std::to_string(aufgabeID) +
                                  "] konnte nicht ermittelt werden!",
                              gui::MB_ICONERROR);
        return 0;
    }
    std::string name = aufgabe->betreff;
    // A task with an end date gets it after the subject, as in "Subject -> date"; with 0 the
    // subject stands alone.
    if (aufgabe->datum_bis != 0) name += " -> " + mIntDate_ToText(aufgabe->datum_bis);
    return PinShortcut(name, DASHBOARD_KIND_AUFGABE, aufgabeID);
}

// ---------------------------------------------------------------- layout file

std::string Dashboard_LayoutFile() { return gDataDir + "dashboard.xml"; }

// Writes every tile, hidden ones included. The attribute names must match those compared in
// OnLayoutElement letter for letter, "isDynmicModul" too, or the value falls back to its default
// at the next load. Titles, colours, icons and SQL are not written and have to come from the
// registration.
std::string Dashboard_LayoutXml() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Dashboard>";
    for (const DashboardItemData& tile : gDashboardItems) {
        xml += "<DashboardItem";
        AppendAttribute(xml, "Item", tile.name);
        AppendAttribute(xml, "x", std::to_string(tile.x));
        AppendAttribute(xml, "y", std::to_string(tile.y));
        AppendAttribute(xml, "isOnDashboard", std::to_string(tile.isOnDashboard));
        AppendAttribute(xml, "isDynmicModul", std::to_string(tile.isDynmicModul));
        AppendAttribute(xml, "extraValue", std::to_string(tile.extraValue));
        AppendAttribute(xml, "internNamedFunction", tile.kind);
        xml += "/>";
    }
    xml += "</Dashboard>";
    return xml;
}

int Dashboard_SaveLayout() {
    const std::string path = Dashboard_LayoutFile();
    std::string reason;
    // A failed write is reported on stderr only; the caller gets 0 in both cases.
    if (!WriteFileAtomically(path, Dashboard_LayoutXml(), reason))
        std::fprintf(stderr, "dashboard: %s could not be written (%s), the previous layout stays\n", path.c_str(),
                     reason.c_str());
    return 0;
}

// Meant to run once per list: each run appends the file's shortcuts again, while registered tiles
// are merely placed anew.
int Dashboard_LoadLayout() {
    const std::string path = Dashboard_LayoutFile();
    std::string bytes;
    // A file that is missing or empty is no fault: the tiles keep the places given at registration
    // and no message appears.
    if (!ReadFile(path, bytes) || bytes.empty()) return 0;

    LayoutReader reader;
    // The encoding given here takes precedence over the one declared in the file.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) return 0;
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, OnLayoutElement, OnLayoutElementEnd);
    // Entries before a fault are applied as they are read.
    const bool wellFormed = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    // Shown after the parse has ended; the copy is made from the bytes in memory, not from a
    // second read.
    if (!wellFormed) KeepDamagedLayout(path, bytes);
    return 0;
}
