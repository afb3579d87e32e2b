/*
 * Brings a live SQLite database up to a reference structure that is read from an XML file. Both
 * sides are DBUpdateInstance records in one global list, found by identifier. CheckDatabaseUpdate
 * drives the path: it reads the live version by SQL, loads the reference and, when the live
 * version is lower, reads the live tables, has mDBUpdate_Diff turn the differences into SQL and
 * passes that to a window which runs it as one script. The comparison itself only adds tables and
 * columns; other changes come from the AddSQL statements of the reference. The opposite path reads
 * a database and writes its structure as XML in the form that StartElement reads back.
 */
#include "core/db_update.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/helpers.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"

// Several records may share an identifier, since adding one never replaces an earlier one. Adding
// or erasing a record can move the others, so a pointer from FirstInstance or LastInstance must
// not be kept across mDBUpdate_New, mDBUpdate_LoadFile or mDBUpdate_Free.
std::vector<DBUpdateInstance> gDBUpdateInstances;

namespace {

DBUpdateInstance* FirstInstance(int64_t identifier) {
    for (auto& instance : gDBUpdateInstances)
        if (instance.identifier == identifier) return &instance;
    return nullptr;
}

// Searches from the back, so that the record added last wins when an identifier was used more than
// once.
DBUpdateInstance* LastInstance(int64_t identifier) {
    for (auto it = gDBUpdateInstances.rbegin(); it != gDBUpdateInstances.rend(); ++it)
        if (it->identifier == identifier) return &*it;
    return nullptr;
}

// The integer value of an attribute: leading digits with an optional sign, 0 when there are none.
int64_t IntegerValue(const char* text) {
    // A missing attribute arrives here as null and counts as 0. Parsing stops at the first other
    // character: "12abc" gives 12.
    if (!text) return 0;
    return std::strtoll(text, nullptr, 10);
}

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char& c : text) c = (char)std::toupper((unsigned char)c);
    return text;
}

// ---------------------------------------------------------------- reading structure XML

struct ParseState {
    // The record being filled; ParseState only points to it, so it must outlive the parse.
    DBUpdateInstance* instance = nullptr;
    // Nesting level of the current element: 1 is the root, 2 a table, 3 a column. Deeper elements
    // are counted but otherwise ignored.
    int depth = 0;
    bool rootSeen = false;
};

// Goes by depth alone to tell root, table and column apart; for tables and columns the element
// name is the SQL name.
void XMLCALL StartElement(void* userData, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(userData);
    ++state->depth;
    std::map<std::string, std::string> values;
    // Expat passes names and values in turn, ended by a null name, hence the step of 2. They are
    // copied because its pointers are valid only during this call.
    for (int i = 0; attributes[i]; i += 2) values[attributes[i]] = attributes[i + 1];
    auto attribute = [&](const std::string& key) -> const char* {
        auto it = values.find(key);
        return it == values.end() ? nullptr : it->second.c_str();
    };
    DBUpdateInstance& instance = *state->instance;
    if (state->depth == 1) {
        state->rootSeen = true;
        instance.DBVersion = IntegerValue(attribute("DBVersion"));
        // Without the attribute the record keeps the query it had before the parse.
        if (const char* sql = attribute("DBVersionSQL")) instance.DBVersionSQL = sql;
        // The statements AddSQL1 ... AddSQL<count> that are there, in number order. A missing one
        // would be empty and run nothing, so a huge count costs nothing.
        const int64_t count = IntegerValue(attribute("CountAddSQL"));
        std::vector<std::pair<int64_t, std::string>> statements;
        for (const auto& [key, value] : values) {
            if (key.compare(0, 6, "AddSQL") != 0) continue;
            const int64_t number = IntegerValue(key.c_str() + 6);
            // Writing the number back and comparing rejects spellings such as "AddSQL01" or
            // "AddSQL2x", so each number occurs at most once. With CountAddSQL 2, an AddSQL3 is
            // ignored.
            if (number >= 1 && number <= count && key == "AddSQL" + std::to_string(number))
                statements.emplace_back(number, value);
        }
        // The map is ordered by text, which puts AddSQL10 before AddSQL2; sorting the pairs
        // restores the order by number in which the statements must run.
        std::sort(statements.begin(), statements.end());
        for (auto& statement : statements) instance.AddSQL.push_back(std::move(statement.second));
    } else if (state->depth == 2) {
        DBUpdateTable table;
        table.name = name;
        // Added before its columns are seen, so that tables.back() is the enclosing table when the
        // elements at depth 3 arrive.
        instance.tables.push_back(std::move(table));
    } else if (state->depth == 3 && !instance.tables.empty()) {
        DBUpdateColumn column;
        column.name = name;
        column.Index = IntegerValue(attribute("Index"));
        column.Type = IntegerValue(attribute("Type"));
        column.Size = IntegerValue(attribute("Size"));
        instance.tables.back().columns.push_back(std::move(column));
    }
}

void XMLCALL EndElement(void* userData, const XML_Char*) {
    --static_cast<ParseState*>(userData)->depth;
}

// Frees the Expat parser on each way out of the function that holds it. unique_ptr does not call
// this for a null parser, so a failed creation needs no special case.
struct ParserFree {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserFree>;

// What the reader says about a text that is not well-formed, with where it stopped.
std::string ParseErrorText(XML_Parser parser) {
    // Must be called while the parser still exists, as error code and position are read from it.
    // Expat counts lines from 1 but columns from 0.
    return std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " (Zeile " +
           std::to_string(XML_GetCurrentLineNumber(parser)) + ", Spalte " +
           std::to_string(XML_GetCurrentColumnNumber(parser)) + ")";
}

// ---------------------------------------------------------------- reading the live structure

bool ReadLiveTableNames(DBUpdateInstance& instance, DbHandle db) {
    // The name filter leaves out SQLite's internal tables, such as sqlite_sequence, which exists
    // once a table uses AUTOINCREMENT and cannot be created by a statement of our own.
    if (!DB_Query(db, "SELECT name FROM sqlite_master WHERE type ='table' AND name Not LIKE 'sqlite_%';"))
        return false;
    while (DB_NextRow(db)) {
        DBUpdateTable table;
        table.name = DB_GetText(db, 0);
        instance.tables.push_back(std::move(table));
    }
    // The connection has one current query, so the names are collected completely and this query
    // is finished before ReadLiveColumns starts its own on the same handle.
    DB_Finish(db);
    return true;
}

// Reads the declared columns, never the rows.
void ReadLiveColumns(DBUpdateTable& table, DbHandle db) {
    if (!DB_Query(db, "SELECT cid, name, type FROM pragma_table_info(?) ORDER BY cid;", {table.name}))
        return;
    while (DB_NextRow(db)) {
        DBUpdateColumn column;
        column.Index = DB_GetInt(db, 0);
        column.name = DB_GetText(db, 1);
        column.Type = mDBUpdate_TypeCode(DB_GetText(db, 2));
        table.columns.push_back(std::move(column));
    }
    DB_Finish(db);
}

// In SQLite mode the table list comes from the database; in any other mode only the tables already
// in the record get their columns read. Everything is appended, so a record that was filled before
// would end up with its tables or columns twice.
bool ReadLiveStructure(DBUpdateInstance& instance, DbHandle db, int mode) {
    if (!DB_IsOpen(db)) return false;
    if (mode == DBUPDATE_DIALECT_SQLITE && !ReadLiveTableNames(instance, db)) return false;
    for (auto& table : instance.tables) ReadLiveColumns(table, db);
    return true;
}

// ---------------------------------------------------------------- comparing

const char* TypeText(int64_t code) {
    // Several codes share one SQL type. An unknown code gives an empty text, which
    // ColumnDefinition takes as "declare no type".
    switch (code) {
        case 1: case 5: return "INT";
        case 2: return "TEXT";
        case 3: case 4: return "REAL";
        case 6: return "BLOB";
        default: return "";
    }
}

// For a column Ort of type 2 this gives "Ort TEXT", or "Ort VARCHAR(1024)" in the other dialect.
// With type 0 only "Ort" remains, which SQLite accepts as a column without a declared type.
std::string ColumnDefinition(const DBUpdateColumn& column, int dialect) {
    const char* type = TypeText(column.Type);
    if (dialect == DBUPDATE_DIALECT_OTHER && column.Type == 2) type = "VARCHAR(1024)";
    return *type ? column.name + " " + type : column.name;
}

std::vector<DBUpdateColumn> SortedByIndex(std::vector<DBUpdateColumn> columns) {
    // Stable, so that columns with the same Index, for example all 0 because the attribute is
    // missing, stay in the order of the file.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const DBUpdateColumn& a, const DBUpdateColumn& b) { return a.Index < b.Index; });
    return columns;
}

// The statements as one script; every statement ends in ";", empty ones are left out.
std::string UpdateScript(const std::vector<std::string>& statements) {
    std::string script;
    for (const auto& statement : statements) {
        // Blanks at the end go first, so that the test for ";" sees the last real character: "
        // DELETE FROM a  " becomes "DELETE FROM a;". A text of blanks only is empty by then and is
        // skipped below.
        std::string text = statement;
        while (!text.empty() && std::isspace((unsigned char)text.back())) text.pop_back();
        size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) continue;
        if (text.back() != ';') text += ';';
        script += text.substr(first);
        script += '\n';
    }
    return script;
}

}  // namespace

// ---------------------------------------------------------------- instances

void mDBUpdate_New(int64_t identifier, DbHandle db) {
    // Always adds a record, even when the identifier is already in the list. The handle is only
    // remembered here; nothing is read from the database yet.
    DBUpdateInstance instance;
    instance.identifier = identifier;
    instance.database = db;
    gDBUpdateInstances.push_back(std::move(instance));
}

namespace {

bool LoadStructureFile(DBUpdateInstance& loaded, const std::string& file) {
    std::error_code error;
    // The overload with an error code does not throw; a missing file, a folder and a path that
    // cannot be examined all end here.
    if (!std::filesystem::is_regular_file(file, error)) {
        loaded.lastError = "Die Datei fehlt.";
        return false;
    }
    // Binary mode hands the bytes to the parser unchanged. An empty file passes the checks here
    // and is rejected by the parser, which requires a root element.
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        loaded.lastError = "Die Datei konnte nicht gelesen werden.";
        return false;
    }
    return mDBUpdate_ParseXML(loaded, text);
}

}  // namespace

bool mDBUpdate_LoadFile(int64_t identifier, const std::string& file) {
    DBUpdateInstance instance;
    instance.identifier = identifier;
    // The record enters the list before loading and stays there after a failure, so that the
    // caller can fetch lastError through the identifier. It must therefore be freed in both cases.
    gDBUpdateInstances.push_back(std::move(instance));
    return LoadStructureFile(gDBUpdateInstances.back(), file);
}

int64_t DBUpdate_StructureFileVersion(const std::string& file, std::string& error) {
    // A local record keeps this query out of the global list. The error text is written only when
    // the result is 0; after a success it still holds whatever the caller had in it.
    DBUpdateInstance instance;
    if (!LoadStructureFile(instance, file)) {
        error = instance.lastError;
        return 0;
    }
    if (instance.DBVersion <= 0) error = "Die Datei nennt keine Datenbankversion.";
    return instance.DBVersion > 0 ? instance.DBVersion : 0;
}

bool mDBUpdate_ParseXML(DBUpdateInstance& instance, const std::string& text) {
    Parser parser(XML_ParserCreate("UTF-8"));
    // XML_Parse takes the length as an int, so a longer text is refused before the cast below
    // could cut it.
    if (!parser || text.size() > INT_MAX) {
        instance.lastError = "Die Datei konnte nicht gelesen werden.";
        return false;
    }
    // Read into a copy, so that a fault halfway leaves no part of the structure behind.
    DBUpdateInstance parsed = instance;
    ParseState state;
    // The handlers write to the copy; the caller's record changes only by the move after a
    // complete parse, or by lastError on a failure.
    state.instance = &parsed;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), StartElement, EndElement);
    // XML_TRUE marks this as the last piece of input, which makes Expat report elements that are
    // still open as an error.
    if (XML_Parse(parser.get(), text.data(), (int)text.size(), XML_TRUE) != XML_STATUS_OK) {
        instance.lastError = ParseErrorText(parser.get());
        return false;
    }
    instance = std::move(parsed);
    return true;
}

// Sets the query on each record with this identifier. It has to come before mDBUpdate_ReadVersion,
// which passes over records without a query.
void mDBUpdate_SetVersionSQL(int64_t identifier, const std::string& sql) {
    for (auto& instance : gDBUpdateInstances)
        if (instance.identifier == identifier) instance.DBVersionSQL = sql;
}

// Stores the version in each matching record and returns the one read last, so with several rows
// the last row counts. No row at all gives 0, which CheckDatabaseUpdate treats as older than any
// usable reference.
int64_t mDBUpdate_ReadVersion(int64_t identifier, DbHandle db) {
    int64_t version = 0;
    if (db == 0) return 0;
    for (auto& instance : gDBUpdateInstances) {
        if (instance.identifier != identifier || instance.DBVersionSQL.empty()) continue;
        if (!DB_Query(db, instance.DBVersionSQL)) {
            instance.lastError = DB_ErrorText();
            // A query that could not be prepared must not be finished, so this goes on to the next
            // record without reaching DB_Finish.
            continue;
        }
        while (DB_NextRow(db)) {
            instance.DBVersion = DB_GetInt(db, 0);
            version = instance.DBVersion;
        }
        DB_Finish(db);
    }
    return version;
}

int64_t mDBUpdate_GetVersion(int64_t identifier) {
    const DBUpdateInstance* instance = LastInstance(identifier);
    return instance ? instance->DBVersion : 0;
}

// Uses the first record with the identifier and the handle stored in it. The structure read is
// added to that record, not to a copy. An unknown identifier and a failed read both give an empty
// text.
std::string mDBUpdate_ExportXML(int64_t identifier, int mode) {
    DBUpdateInstance* instance = FirstInstance(identifier);
    if (!instance) return "";
    return mDBUpdate_BuildXML(*instance, instance->database, mode);
}

std::string mDBUpdate_BuildXML(DBUpdateInstance& instance, DbHandle db, int mode) {
    if (!ReadLiveStructure(instance, db, mode)) return "";
    return mDBUpdate_FormatXML(instance, false);
}

// Without indentation the whole text is a single line. The order of the tables and columns is that
// of the record; nothing is sorted here.
std::string mDBUpdate_FormatXML(const DBUpdateInstance& instance, bool indented) {
    const char* lineEnd = indented ? "\n" : "";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    xml += lineEnd;
    xml += "<DBUpdateDate identifier=\"" + std::to_string(instance.identifier) + "\" DBVersion=\"" +
           std::to_string(instance.DBVersion) + "\"";
    if (!instance.DBVersionSQL.empty()) xml += " DBVersionSQL=\"" + XmlAttributeText(instance.DBVersionSQL) + "\"";
    xml += " CountAddSQL=\"" + std::to_string(instance.AddSQL.size()) + "\"";
    // Numbered from 1 up to CountAddSQL, the range that StartElement accepts; starting at 0 would
    // lose the first statement when the file is read back.
    for (size_t i = 0; i < instance.AddSQL.size(); ++i)
        xml += " AddSQL" + std::to_string(i + 1) + "=\"" + XmlAttributeText(instance.AddSQL[i]) + "\"";
    xml += ">";
    xml += lineEnd;
    for (const auto& table : instance.tables) {
        if (indented) xml += "  ";
        xml += "<" + table.name + " Cols=\"" + std::to_string(table.columns.size()) + "\"";
        // A table without columns becomes a self-closing element, which Expat still reports with a
        // start and an end, so it reads back as an empty table.
        if (table.columns.empty()) {
            xml += "/>";
            xml += lineEnd;
            continue;
        }
        xml += ">";
        xml += lineEnd;
        for (const auto& column : table.columns) {
            if (indented) xml += "    ";
            xml += "<" + column.name + " Index=\"" + std::to_string(column.Index) + "\" Type=\"" +
                   std::to_string(column.Type) + "\" Size=\"" + std::to_string(column.Size) + "\"/>";
            xml += lineEnd;
        }
        if (indented) xml += "  ";
        xml += "</" + table.name + ">";
        xml += lineEnd;
    }
    xml += "</DBUpdateDate>";
    xml += lineEnd;
    return xml;
}

// Returns 1 only when both versions are equal; 0 covers a finished comparison as well as a missing
// record. The caller therefore has to look at the statements, which are appended to what the list
// already holds.
int mDBUpdate_Diff(int64_t liveID, int64_t referenceID, std::vector<std::string>& statements, int dialect) {
    const DBUpdateInstance* live = LastInstance(liveID);
    const DBUpdateInstance* reference = LastInstance(referenceID);
    if (!live || !reference) return 0;
    // Tests only for a difference, not which side is newer. CheckDatabaseUpdate makes sure
    // beforehand that the live version is the lower one.
    if (live->DBVersion == reference->DBVersion) return 1;
    for (const auto& referenceTable : reference->tables) {
        std::vector<DBUpdateColumn> wanted = SortedByIndex(referenceTable.columns);
        auto liveTable = std::find_if(live->tables.begin(), live->tables.end(),
                                      [&](const DBUpdateTable& t) { return t.name == referenceTable.name; });
        if (liveTable != live->tables.end()) {
            // Columns are matched by name alone. If the reference has ID, Name and Ort and the
            // live table Kunden has ID and Name, the one result is "ALTER TABLE Kunden ADD Ort
            // TEXT;" for type 2. A different type changes nothing, and extra live columns stay.
            for (const auto& column : wanted) {
                bool present = std::any_of(liveTable->columns.begin(), liveTable->columns.end(),
                                           [&](const DBUpdateColumn& c) { return c.name == column.name; });
                if (!present)
                    statements.push_back("ALTER TABLE " + referenceTable.name + " ADD " +
                                         ColumnDefinition(column, dialect) + ";");
            }
            continue;
        }
        std::string definitions;
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (i > 0) definitions += ", ";
            // A column named ID that comes first by Index becomes the automatically numbered key,
            // whatever its Type says. In any other position ID is an ordinary column. SQLite
            // allows AUTOINCREMENT only with the exact type INTEGER, so the INT of TypeText would
            // not do.
            if (i == 0 && wanted[i].name == "ID")
                definitions += dialect == DBUPDATE_DIALECT_OTHER ? "ID INT IDENTITY PRIMARY KEY"
                                                                 : "ID INTEGER PRIMARY KEY AUTOINCREMENT";
            else
                definitions += ColumnDefinition(wanted[i], dialect);
        }
        statements.push_back("CREATE TABLE IF NOT EXISTS " + referenceTable.name + " (" + definitions + ");");
    }
    // Placed last so that these statements run when the new tables and columns exist. They are
    // taken over even if the structures do not differ, as long as the versions do.
    for (const auto& sql : reference->AddSQL) statements.push_back(sql);
    return 0;
}

std::string mDBUpdate_TypeName(int64_t code, int64_t) { return TypeText(code); }

// Looks for parts of the declared type in any letter case, and the first match decides:
// "varchar(50)" gives 2, "DOUBLE" 4, "INTEGER" 5 and no type 0. Anything not recognized, such as
// "DATETIME", also counts as 5. The codes returned here survive the way through TypeText and back.
int64_t mDBUpdate_TypeCode(const std::string& declaredType) {
    if (declaredType.empty()) return 0;
    std::string type = Upper(declaredType);
    auto has = [&](const char* part) { return type.find(part) != std::string::npos; };
    if (has("REAL") || has("FLOA") || has("DOUB")) return 4;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return 2;
    if (has("BLOB")) return 6;
    return 5;
}

void mDBUpdate_Free(int64_t identifier) {
    // Removes all records with the identifier, including those of repeated loads.
    std::erase_if(gDBUpdateInstances, [&](const DBUpdateInstance& i) { return i.identifier == identifier; });
}

// Deleting first leaves exactly one DB_VERSION row, whether there was none or several. As part of
// AddSQL both statements run in the same transaction as the structure changes, so the stored
// version rises only together with them.
std::vector<std::string> DBUpdate_VersionStatements(int64_t version) {
    return {"DELETE FROM Settings WHERE set_name='DB_VERSION';",
            "INSERT INTO Settings (set_name, set_value) VALUES ('DB_VERSION', '" + std::to_string(version) + "');"};
}

// The version comes from the caller and is not read from the database. The file carries it twice:
// as DBVersion, which decides whether an update is due, and in the AddSQL statements, which store
// it after the update. An empty text means that the structure could not be read.
std::string DBUpdate_MakeStructureFile(DbHandle referenceDb, int64_t version) {
    DBUpdateInstance instance;
    instance.identifier = DBUPDATE_REFERENCE;
    if (!ReadLiveStructure(instance, referenceDb, DBUPDATE_DIALECT_SQLITE)) return "";
    instance.DBVersion = version;
    instance.AddSQL = DBUpdate_VersionStatements(version);
    return mDBUpdate_FormatXML(instance, true);
}

// ---------------------------------------------------------------- the update at start

bool RunDatabaseUpdate(const std::vector<std::string>& statements, DbHandle db, const std::string& dbFile) {
    int answer = gui::MessageRequester(
        "Datenbank gesichert?",
        "Bitte stellen Sie sicher, dass Sie vor dem Update eine Sicherungskopie der Datenbankdatei [" + dbFile +
            "] erstellt haben. Der Entwickler übernimmt keine Haftung für verlorengegangene oder beschädigte "
            "Daten!\r\rSoll das Update nun durchgeführt werden?",
        gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
    // Both No and Cancel end here before anything has run.
    if (answer != gui::ID_YES) return false;
    // One transaction: a failure leaves nothing half applied, and another try starts clean.
    if (!DB_RunScript(db, UpdateScript(statements))) {
        gui::MessageRequester("DB Fehler",
                              "Beim Update der Daten kam es zu folgendem Fehler:\r\r" + DB_ErrorText() + " [" +
                                  DB_ScriptFailedStatement() + "]\r\rDas Update wird abgebrochen!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return false;
    }
    return true;
}

bool ShowDatabaseUpdateWindow(const std::vector<std::string>& statements, int64_t targetVersion, DbHandle db,
                              const std::string& dbFile) {
    // Nothing to run counts as done, without opening a window.
    if (statements.empty()) return true;
    int parent = gui::GetActiveWindow();
    gui::OpenWindow(DBUPDATE_WINDOW, 0, 0, 640, 495, "Datenbankupdate auf Version: " + std::to_string(targetVersion),
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, parent);
    gui::ListViewGadget(DBUPDATE_GADGET_LIST, 10, 10, 620, 440);
    for (const auto& statement : statements) gui::AddGadgetItem(DBUPDATE_GADGET_LIST, -1, statement);
    gui::ButtonGadget(DBUPDATE_GADGET_RUN, 420, 460, 100, 25, "Ausführen");
    gui::ButtonGadget(DBUPDATE_GADGET_CANCEL, 530, 460, 100, 25, "Abbrechen");

    // Becomes true only after the script ran successfully, so closing the window in any other way
    // reports the update as not done.
    bool done = false;
    gui::RunModalWindow(DBUPDATE_WINDOW, [&](int) {
        if (gui::EventGadget() == DBUPDATE_GADGET_CANCEL) return false;
        // Returning false ends the modal loop. If the user declines the question or the script
        // fails, done stays false and the window remains open for another try or for Abbrechen.
        done = gui::EventGadget() == DBUPDATE_GADGET_RUN && RunDatabaseUpdate(statements, db, dbFile);
        return !done;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    gui::CloseWindow(DBUPDATE_WINDOW);
    return done;
}

// The order matters: the live record needs its query before the version is read, and the reference
// must be loaded before the versions can be compared. With live version 41 and target 43 an update
// is due; with live version 43 or 44 the result is UpToDate and the live structure is not read.
DbUpdateResult CheckDatabaseUpdate(DbHandle db, const std::string& dbFile, const std::string& structureFile) {
    if (!DB_IsOpen(db)) return DbUpdateResult::Failed;
    mDBUpdate_New(DBUPDATE_LIVE, db);
    mDBUpdate_SetVersionSQL(DBUPDATE_LIVE, "SELECT set_value FROM Settings WHERE set_name='DB_VERSION';");
    int64_t liveVersion = mDBUpdate_ReadVersion(DBUPDATE_LIVE, db);
    // Adds its record even when loading fails, which is why LastInstance can be dereferenced below
    // to get the reason.
    const bool loaded = mDBUpdate_LoadFile(DBUPDATE_REFERENCE, structureFile);
    int64_t targetVersion = mDBUpdate_GetVersion(DBUPDATE_REFERENCE);

    DbUpdateResult result = DbUpdateResult::UpToDate;
    if (!loaded || targetVersion <= 0) {
        // Without a whole reference the program cannot tell whether the database is current; running
        // on with it, or updating it from part of one, would leave it short of tables for good.
        const std::string reason =
            loaded ? "Die Datei nennt keine Datenbankversion." : LastInstance(DBUPDATE_REFERENCE)->lastError;
        gui::MessageRequester("DB Fehler",
                              "Die SQL Update Datei [" + structureFile +
                                  "] fehlt oder ist beschädigt. Ohne sie kann die Datenbank nicht auf ein Update "
                                  "geprüft werden.\r" + reason,
                              gui::MB_OK | gui::MB_ICONERROR);
        result = DbUpdateResult::StructureFileUnusable;
    } else if (liveVersion < targetVersion) {
        // The structure is read only when an update is due; it reads the declarations, never the rows.
        ReadLiveStructure(*FirstInstance(DBUPDATE_LIVE), db, DBUPDATE_DIALECT_SQLITE);
        std::vector<std::string> statements;
        mDBUpdate_Diff(DBUPDATE_LIVE, DBUPDATE_REFERENCE, statements, DBUPDATE_DIALECT_SQLITE);
        // With a lower version but no statements there is nothing to offer, and the result stays
        // UpToDate.
        if (!statements.empty()) {
            gui::MessageRequester("DB Update vorliegend",
                                  "Für diese OrVaNe Version liegt ein Datenbankupdate vor. Dieses muss im nächsten "
                                  "Schritt 'ausgeführt' werden, um mit OrVaNe weiter arbeiten zu können!",
                                  gui::MB_OK | gui::MB_ICONINFORMATION);
            // Declined also covers a run that failed and was then cancelled; the window reports
            // only whether the update was carried out.
            result = ShowDatabaseUpdateWindow(statements, targetVersion, db, dbFile) ? DbUpdateResult::Updated
                                                                                      : DbUpdateResult::Declined;
        }
    }
    // Each outcome after the records were added passes through here. Records left behind would be
    // found by FirstInstance on the next check and receive the live structure a second time.
    mDBUpdate_Free(DBUPDATE_LIVE);
    mDBUpdate_Free(DBUPDATE_REFERENCE);
    return result;
}
