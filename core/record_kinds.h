// The one way up. The windows of addresses and projects, letters, quotes and mail live above the
// parts that refer to them (the dashboard, the history links, the task window, the action
// assignment, dunning and quotes, the archive, the type windows), so those parts open, caption and
// choose such a record, write a letter, compose a mail, hand on a deleted document, reload the main
// window's lists or have the address list's popup rebuilt only through this registry.
// app fills every slot at start-up and refuses to start while one is empty (UnsetRegistrySlots);
// tests swap slots. Calling an empty slot names it on stderr and aborts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The kinds of records whose windows sit above the callers.
enum RecordKind : int {
    RECORD_ADRESSE = 0,   // the address window
    RECORD_PROJEKT,       // the project window
    RECORD_VORLAGE,       // a letter template (an archive document): opening it writes a letter
    RECORD_ANGEBOT,       // the quote window
    RECORD_MAIL_KONTO,    // a mail account: opening it composes a mail from it
    RECORD_KIND_COUNT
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
    // Opens the record's window; 1 when something was saved.
    int (*open[RECORD_KIND_COUNT])(int64_t id) = {};
    // The record's name as a dashboard tile shows it; "" when the ID is no record of the kind.
    std::string (*vorlageCaption)(int64_t docID) = nullptr;
    std::string (*angebotCaption)(int64_t angebotID) = nullptr;
    std::string (*mailKontoCaption)(int64_t accountID) = nullptr;
    // The template the user chooses; 0 when cancelled.
    int64_t (*chooseVorlage)() = nullptr;
    // The letter window for the template with those records preselected.
    int (*writeLetter)(int64_t vorlageID, const LetterPresets& presets) = nullptr;
    // The compose window of the default account with the recipient filled in.
    int (*composeMail)(const std::string& to) = nullptr;
    // Runs inside the delete of a document's row, before it is kept: what hangs on the document
    // above the archive goes with it. false undoes the delete.
    bool (*dokumentDeleted)(int64_t docID) = nullptr;
    // Reloads every list of the main window (deleting an address, a project or a referenced type).
    int (*reloadAllData)() = nullptr;
    // Builds the address list's popup anew after the marks were loaded (the mark items' numbers change).
    void (*markierungenLoaded)() = nullptr;
};

extern RecordKindRegistry gRecordKinds;

// The names of the empty slots ("open[RECORD_ANGEBOT]", "composeMail", ...); empty when all are set.
std::vector<std::string> UnsetRegistrySlots();

int OpenRecord(RecordKind kind, int64_t id);
std::string VorlageCaption(int64_t docID);
std::string AngebotCaption(int64_t angebotID);
std::string MailKontoCaption(int64_t accountID);
int64_t ChooseVorlageAbove();
int WriteLetter(int64_t vorlageID, const LetterPresets& presets);
int ComposeMail(const std::string& to);
// true when nothing above objects.
bool HandOnDokumentDeleted(int64_t docID);
void RunReloadAllData();
void HandOnMarkierungenLoaded();
