/*
 * Turns the table layout held in gWordTable into XML text and back, and keeps that text in rows of
 * XML_Data. Saving runs from gWordTable through WordTable_ToXml into the database; loading takes
 * the row's text, parses it into a structure of its own and replaces gWordTable only when that
 * worked. Writer and reader are tied together by element names alone, so a new field needs its
 * line in both. The chooser works on gWordTableList, which is refilled each time before it opens,
 * and returns an ID that WordTable_Load accepts.
 */
#include "letters/word_table_layouts.h"

#include <memory>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/gui/gui_modal.h"
#include "platform/word/word_xml.h"

std::vector<WordTableListItem> gWordTableList;

namespace {

// ---------------------------------------------------------------- writing

std::string Escaped(const std::string& text) {
    // Escapes what matters inside an element's text; quotes stay as they are, so the result is not
    // meant for attribute values. Going byte by byte is fine for UTF-8, whose multi-byte
    // characters never contain these ASCII bytes. The text 3 < 5 grows from 5 to 8 bytes.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Only the text is escaped: name goes out as given and must be a valid element name. Empty text
// gives the short, self-closing form.
void TextElement(std::string& out, const char* name, const std::string& text) {
    if (text.empty()) {
        out += std::string("<") + name + "/>";
        return;
    }
    out += std::string("<") + name + ">" + Escaped(text) + "</" + name + ">";
}

void IntElement(std::string& out, const char* name, int64_t value) {
    out += std::string("<") + name + ">" + std::to_string(value) + "</" + name + ">";
}

void RectElement(std::string& out, const char* name, const WordTableRect& r) {
    out += std::string("<") + name + ">";
    IntElement(out, "left", r.left);
    IntElement(out, "top", r.top);
    IntElement(out, "right", r.right);
    IntElement(out, "bottom", r.bottom);
    out += std::string("</") + name + ">";
}

void BorderElement(std::string& out, const WordTableCellBorder& b) {
    out += "<BorderData>";
    IntElement(out, "left", b.left);
    IntElement(out, "top", b.top);
    IntElement(out, "right", b.right);
    IntElement(out, "bottom", b.bottom);
    out += "</BorderData>";
}

// The cells' order is the column order and carries no index of its own, so it must be kept. Each
// field written here is read back by name in CellsOf.
void CellsElement(std::string& out, const char* name, const std::vector<WordTableCellDef>& cells) {
    if (cells.empty()) {
        out += std::string("<") + name + "/>";
        return;
    }
    out += std::string("<") + name + ">";
    for (const WordTableCellDef& cell : cells) {
        out += "<element>";
        TextElement(out, "text", cell.text);
        IntElement(out, "cellSpan", cell.cellSpan);
        IntElement(out, "textAlign", cell.textAlign);
        IntElement(out, "textFormat", cell.textFormat);
        RectElement(out, "Cell", cell.Cell);
        IntElement(out, "widthProzent", cell.widthProzent);
        IntElement(out, "widthPixel", cell.widthPixel);
        IntElement(out, "wordCellWidth", cell.wordCellWidth);
        IntElement(out, "bgColor", cell.bgColor);
        BorderElement(out, cell.BorderData);
        out += "</element>";
    }
    out += std::string("</") + name + ">";
}

// ---------------------------------------------------------------- reading

using word::xml::Node;

// A null parent is allowed and reads as 0, like a missing child. That lets callers pass on a group
// they looked up without checking it: a rectangle that is absent comes out as 0, 0, 0, 0.
int64_t IntOf(const Node* parent, const char* name) {
    const Node* child = parent ? parent->Child(name) : nullptr;
    return child ? TextToInt(child->Text()) : 0;
}

std::string TextOf(const Node* parent, const char* name) {
    const Node* child = parent ? parent->Child(name) : nullptr;
    return child ? child->Text() : "";
}

WordTableRect RectOf(const Node* parent, const char* name) {
    const Node* node = parent ? parent->Child(name) : nullptr;
    WordTableRect r;
    // IntOf returns 64 bits, and the rectangle's values are cut to 32.
    r.left = static_cast<int32_t>(IntOf(node, "left"));
    r.top = static_cast<int32_t>(IntOf(node, "top"));
    r.right = static_cast<int32_t>(IntOf(node, "right"));
    r.bottom = static_cast<int32_t>(IntOf(node, "bottom"));
    return r;
}

WordTableCellBorder BorderOf(const Node* parent) {
    const Node* node = parent ? parent->Child("BorderData") : nullptr;
    // Filled by position, so this order has to match the order of the members in
    // WordTableCellBorder.
    return {IntOf(node, "left"), IntOf(node, "top"), IntOf(node, "right"), IntOf(node, "bottom")};
}

// Unlike the helpers above, this one needs a root that is not null. A missing list and an empty
// one both give no cells.
std::vector<WordTableCellDef> CellsOf(const Node* root, const char* name) {
    std::vector<WordTableCellDef> cells;
    const Node* list = root->Child(name);
    if (!list) return cells;
    for (const std::unique_ptr<Node>& child : list->children) {
        // Passes over whitespace between the elements and elements of other names, so that an
        // indented text gives the same cells as the unbroken form WordTable_ToXml writes.
        if (child->kind != Node::ELEMENT || child->name != "element") continue;
        const Node* e = child.get();
        WordTableCellDef cell;
        cell.text = TextOf(e, "text");
        cell.cellSpan = IntOf(e, "cellSpan");
        cell.textAlign = IntOf(e, "textAlign");
        cell.textFormat = IntOf(e, "textFormat");
        cell.Cell = RectOf(e, "Cell");
        cell.widthProzent = IntOf(e, "widthProzent");
        cell.widthPixel = IntOf(e, "widthPixel");
        cell.wordCellWidth = IntOf(e, "wordCellWidth");
        cell.bgColor = IntOf(e, "bgColor");
        cell.BorderData = BorderOf(e);
        cells.push_back(std::move(cell));
    }
    return cells;
}

void ShowHinweis(const std::string& text) {
    gui::MessageRequester("Hinweis", text, gui::MB_OK | gui::MB_ICONINFORMATION);
}

int64_t RunChooser() {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_CHOOSER, gui::IGNORE, gui::IGNORE, 400, 400, "Word-Tabellen-Vorlage öffnen",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, parent);
    const int list = GAD_CHOOSER_NUTZER_LIST;   // the chooser window's list, whatever it lists
    gui::ListIconGadget(list, 5, 5, 390, 350, "ID", 40, gui::LI_FULL_ROW_SELECT);
    gui::AddGadgetColumn(list, 1, "Bezeichnung", 300);
    gui::ButtonGadget(GAD_CHOOSER_UEBERNEHMEN, 190, 360, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_CHOOSER_ABBRECHEN, 295, 360, 100, 25, "Abbrechen");
    for (size_t i = 0; i < gWordTableList.size(); ++i) {
        const WordTableListItem& item = gWordTableList[i];
        const int row = gui::AddGadgetRow(list, -1, {std::to_string(item.ID), item.titel});
        // The ID travels with the row as item data, so the choice does not depend on the text
        // shown in the first column.
        gui::SetGadgetItemData(list, row, item.ID);
        // Alternates two background colours: rows 0, 2, 4 take the first, rows 1, 3, 5 the second.
        gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, gRowColors[i % 2]);
    }
    const int64_t result = gui::RunListChooser({.window = WIN_CHOOSER,
                                                .list = list,
                                                .takeButton = GAD_CHOOSER_UEBERNEHMEN,
                                                .cancelButton = GAD_CHOOSER_ABBRECHEN,
                                                .modalEvents = gui::MODAL_KEEP_PENDING},
                                               0);
    gui::CloseWindow(WIN_CHOOSER);
    return result;
}

}  // namespace

std::string WordTable_ToXml(const WordTableStructure& t) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><__my_wordTable_structure__>";
    // At the first save of a new layout this is still 0, because the text is built before the
    // insert yields an ID. WordTable_Load therefore puts in the row's own ID.
    IntElement(out, "XMLDataID", t.XMLDataID);
    TextElement(out, "XMLDBData", t.XMLDBData);
    TextElement(out, "name", t.name);
    CellsElement(out, "Header", t.Header);
    CellsElement(out, "Daten", t.Daten);
    CellsElement(out, "Footer", t.Footer);
    RectElement(out, "BtnColAdd", t.BtnColAdd);
    out += "<CellClicked>";
    RectElement(out, "LEFT", t.CellClicked.LEFT);
    RectElement(out, "TOP", t.CellClicked.TOP);
    RectElement(out, "RIGHT", t.CellClicked.RIGHT);
    RectElement(out, "BOTTOM", t.CellClicked.BOTTOM);
    IntElement(out, "currentSelection", t.CellClicked.currentSelection);
    BorderElement(out, t.CellClicked.BorderData);
    out += "</CellClicked>";
    out += "</__my_wordTable_structure__>";
    return out;
}

bool WordTable_FromXml(const std::string& xml, WordTableStructure& t, std::string& reason) {
    // Cleared before parsing, so that a text that fails leaves no values of an earlier layout
    // behind.
    t = WordTableStructure{};
    word::xml::Document doc;
    if (!word::xml::Parse(xml, doc, reason) || !doc.root) return false;
    const Node* root = doc.root.get();
    t.XMLDataID = IntOf(root, "XMLDataID");
    t.XMLDBData = TextOf(root, "XMLDBData");
    t.name = TextOf(root, "name");
    t.Header = CellsOf(root, "Header");
    t.Daten = CellsOf(root, "Daten");
    t.Footer = CellsOf(root, "Footer");
    t.BtnColAdd = RectOf(root, "BtnColAdd");
    // May be null when the text has no such group; RectOf, IntOf and BorderOf then deliver zeros.
    const Node* clicked = root->Child("CellClicked");
    t.CellClicked.LEFT = RectOf(clicked, "LEFT");
    t.CellClicked.TOP = RectOf(clicked, "TOP");
    t.CellClicked.RIGHT = RectOf(clicked, "RIGHT");
    t.CellClicked.BOTTOM = RectOf(clicked, "BOTTOM");
    t.CellClicked.currentSelection = IntOf(clicked, "currentSelection");
    t.CellClicked.BorderData = BorderOf(clicked);
    return true;
}

int WordTable_Reset() {
    gWordTable.name.clear();
    // With the ID at 0 the next WordTable_Save inserts a new row instead of overwriting the layout
    // loaded before.
    gWordTable.XMLDataID = 0;
    gWordTable.XMLDBData.clear();
    gWordTable.CellClicked.currentSelection = 0;
    gWordTable.Header.clear();
    gWordTable.Daten.clear();
    gWordTable.Footer.clear();
    return 0;
}

// The result is 0 in every case, so success shows only in gWordTable: after a failed load its
// Header is empty, and WordTable_Write and WordTable_Save stop on that.
int WordTable_Load(int64_t layoutID) {
    if (layoutID <= 0) return 0;
    WordTable_Reset();
    DbRows rows(gDB, "SELECT * FROM XML_Data WHERE ID=?;", {layoutID});
    while (rows.Next()) {
        gWordTable.XMLDataID = rows.Int("ID");
        gWordTable.name = rows.Text("titel");
        gWordTable.XMLDBData = rows.Text("xml_data");
    }
    // A query that fails ends the loop just as the last row does; only this check tells the two
    // apart. What was read until then is discarded.
    if (rows.Failed()) {
        WordTable_Reset();
        DB_ShowError("Die Tabellenvorlage konnte nicht geladen werden!\r");
        return 0;
    }
    if (gWordTable.XMLDBData.empty()) {
        gui::MessageRequester("Fehler", "Die Tabellendaten konnten nicht vearbeitet werden!", gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    WordTableStructure loaded;
    std::string reason;
    if (!WordTable_FromXml(gWordTable.XMLDBData, loaded, reason)) {
        // ID and name stay set although there are no cells, so WordTable_Delete can still remove a
        // stored layout that does not parse.
        gWordTable.XMLDBData.clear();
        gui::MessageRequester("Fehler", "Bei der Verarbeitung der Daten ist folgender Fehler aufgetreten:\r" + reason,
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    // The ID inside the text can be out of date. A layout first saved as row 12 has 0 in its XML;
    // without this line, saving it again would insert a second row instead of updating row 12.
    loaded.XMLDataID = layoutID;
    // Replaces the name and XMLDBData taken from the row as well: both now come from the elements
    // inside the XML. Since XMLDBData no longer holds the row's whole text, the next save does not
    // wrap the old XML into the new one.
    gWordTable = std::move(loaded);
    return 0;
}

int WordTable_Save() {
    // Checked before the name is asked for, so that nobody types a name for a layout that cannot
    // be stored.
    if (gWordTable.Header.empty()) {
        ShowHinweis("Bitte legen Sie erst Spalten an, bevor Sie dies speichern!");
        return 0;
    }
    if (gWordTable.name.empty())
        gWordTable.name = TrimSpaces(gui::InputRequester("Name eingeben", "Diese Tabellenvorlage speichern als", ""));
    // Reached with an empty name when the input was cancelled or held only spaces. A name that was
    // entered stays in gWordTable even if storing fails, and the next attempt does not ask again.
    if (gWordTable.name.empty()) {
        ShowHinweis("Bitte vergeben Sie einen Namen, um die Tabellenvorlage zu speichern!");
        return 0;
    }
    const std::string xml = WordTable_ToXml(gWordTable);
    bool stored = false;
    // The ID alone decides between overwriting and inserting. An update leaves the column bereich
    // as it is.
    if (gWordTable.XMLDataID != 0) {
        stored = DB_Update(gDB, "UPDATE XML_Data SET titel=?, xml_data=? WHERE ID=?;",
                           {gWordTable.name, xml, gWordTable.XMLDataID});
    } else {
        stored = DB_Update(gDB, "INSERT INTO XML_Data (titel, bereich, xml_data) VALUES (?, 'ANG', ?);",
                           {gWordTable.name, xml});
        // Fetched right after the insert, before another one on gDB can change it. From here on,
        // further saves update this row.
        if (stored) gWordTable.XMLDataID = DB_LastInsertID(gDB);
    }
    if (!stored) DB_ShowError("Die Daten konnten nicht in der Datenbank gepeichert werden!\r");
    return stored ? 1 : 0;
}

// The result reports the user's answer: it is 1 after a yes even if the database then refused and
// the error was shown. gWordTable keeps its contents; emptying it is up to the caller.
int WordTable_Delete() {
    if (gWordTable.XMLDataID == 0) return 0;
    const std::string question = "Soll die gewählte Tabelle [" + std::to_string(gWordTable.XMLDataID) + " - " +
                                 gWordTable.name + "] endgültig gelöscht werden?";
    if (gui::MessageRequester("Tabelle löschen?", question, gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    if (!DB_Update(gDB, "DELETE FROM XML_Data WHERE ID=?;", {gWordTable.XMLDataID}))
        DB_ShowError("Die Tabelle konnte nicht gelöscht werden!\r");
    return 1;
}

int WordTable_LoadList() {
    gWordTableList.clear();
    const char* failedText = "Die Word-Tabellen-Vorlagen konnten nicht geladen werden!\r";
    DbRows rows(gDB, "SELECT * FROM XML_Data;");
    while (rows.Next()) gWordTableList.push_back({rows.Int("ID"), rows.Text("titel")});
    // The list is either complete or empty: rows read before a failure are dropped, so the chooser
    // never offers part of them.
    if (rows.Failed()) {
        gWordTableList.clear();
        DB_ShowError(failedText);
    }
    return 0;
}

// After a failed query the chooser still opens, with no rows, once the error has been shown.
int64_t WordTable_Choose() {
    WordTable_LoadList();
    return RunChooser();
}
