// The one way up. The windows of addresses and projects, letters, quotes and mail live above the
// parts that refer to them (the dashboard, the history links, the task window, the action
// assignment, dunning and quotes, the archive), so those parts open, caption and choose such a
// record, write a letter, compose a mail, hand on a deleted document, reload the main window's lists or
// have it rebuild the marks' popup only through this registry.
// app fills it at start-up; tests swap its entries. An empty entry does nothing: it answers 0, "" or
// the current ID.
#pragma once

#include <cstdint>
#include <string>

// The kinds of records whose windows sit above the callers.
enum RecordKind : int {
    RECORD_ADRESSE = 0,   // the address window
    RECORD_PROJEKT,       // the project window
    RECORD_VORLAGE,       // a letter template (an archive document): opening it writes a letter
    RECORD_ANGEBOT,       // the quote window
    RECORD_MAIL_KONTO,    // a mail account: opening it composes a mail from it
    RECORD_KIND_COUNT
};

struct RecordKindEntry {
    // Opens the record's window; 1 when something was saved.
    int (*open)(int64_t id) = nullptr;
    // The record's name as a dashboard tile shows it; "" when the ID is no record of the kind.
    std::string (*caption)(int64_t id) = nullptr;
    // The record the user chooses; currentID (or 0 where the kind keeps none) when cancelled.
    int64_t (*choose)(int64_t currentID) = nullptr;
};

// The records a letter starts with, each 0 when none is preset.
struct LetterPresets {
    int64_t adresseID = 0;
    int64_t projektID = 0;
    int64_t angebotID = 0;
    int64_t rechnungID = 0;
    int64_t mahnungID = 0;
};

struct RecordKindRegistry {
    RecordKindEntry kinds[RECORD_KIND_COUNT];
    // The letter window for the template with those records preselected.
    int (*writeLetter)(int64_t vorlageID, const LetterPresets& presets) = nullptr;
    // The compose window of the default account with the recipient filled in.
    int (*composeMail)(const std::string& to) = nullptr;
    // Runs inside the delete of a document's row, before it is kept: what hangs on the document
    // above the archive goes with it. false undoes the delete.
    bool (*dokumentDeleted)(int64_t docID) = nullptr;
    // Reloads every list of the main window (deleting an address or a project runs it).
    int (*reloadAllData)() = nullptr;
    // Builds the address list's popup anew after the marks were loaded (the main window may number
    // the mark items otherwise).
    void (*markierungenLoaded)() = nullptr;
};

extern RecordKindRegistry gRecordKinds;

int OpenRecord(RecordKind kind, int64_t id);
std::string RecordCaption(RecordKind kind, int64_t id);
int64_t ChooseRecord(RecordKind kind, int64_t currentID);
int WriteLetter(int64_t vorlageID, const LetterPresets& presets);
int ComposeMail(const std::string& to);
// true when nothing above objects (also when no hook is set).
bool HandOnDokumentDeleted(int64_t docID);
// false when no reload is set.
bool RunReloadAllData();
void HandOnMarkierungenLoaded();
