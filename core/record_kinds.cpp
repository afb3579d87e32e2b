/*
 * Forwards calls through the function pointers in the global gRecordKinds, so callers need no link
 * to the code that does the work. Each wrapper passes its slot through Require, which hands a set
 * pointer back for the immediate call and ends the program on an empty one. UnsetRegistrySlots
 * inspects the same table without calling anything, so it can run before the first use.
 */
#include "core/record_kinds.h"

#include <cstdio>
#include <cstdlib>

RecordKindRegistry gRecordKinds;

namespace {

// In the order of RecordKind, since the kind is the index. A kind added to the enum without a name
// here would leave a null pointer at the end.
const char* const kKindNames[RECORD_KIND_COUNT] = {"open[RECORD_ADRESSE]", "open[RECORD_PROJEKT]",
                                                   "open[RECORD_VORLAGE]", "open[RECORD_ANGEBOT]",
                                                   "open[RECORD_MAIL_KONTO]"};

// Start-up checks every slot, so an empty one here is a wiring fault: it must not pass as "nothing
// to do" (a deleted template would keep its preview pack).
template <typename Slot>
Slot Require(Slot slot, const char* name) {
    if (!slot) {
        std::fprintf(stderr, "ORVANE: der Registereintrag %s ist nicht gesetzt\n", name);
        std::abort();
    }
    return slot;
}

}  // namespace

std::vector<std::string> UnsetRegistrySlots() {
    std::vector<std::string> unset;
    for (int kind = 0; kind < RECORD_KIND_COUNT; ++kind)
        if (!gRecordKinds.open[kind]) unset.push_back(kKindNames[kind]);
    const RecordKindRegistry& r = gRecordKinds;
    // Listed by hand: a slot added to the registry but not here would escape this check and show
    // up only at its first call.
    const std::pair<bool, const char*> slots[] = {
        {r.vorlageCaption != nullptr, "vorlageCaption"}, {r.angebotCaption != nullptr, "angebotCaption"},
        {r.mailKontoCaption != nullptr, "mailKontoCaption"}, {r.chooseVorlage != nullptr, "chooseVorlage"},
        {r.writeLetter != nullptr, "writeLetter"},       {r.composeMail != nullptr, "composeMail"},
        {r.dokumentDeleted != nullptr, "dokumentDeleted"}, {r.reloadAllData != nullptr, "reloadAllData"},
        {r.markierungenLoaded != nullptr, "markierungenLoaded"},
    };
    for (const auto& [set, name] : slots)
        if (!set) unset.push_back(name);
    return unset;
}

// The kind indexes both arrays unchecked, so it must be one of the real kinds, below
// RECORD_KIND_COUNT.
int OpenRecord(RecordKind kind, int64_t id) { return Require(gRecordKinds.open[kind], kKindNames[kind])(id); }

std::string VorlageCaption(int64_t docID) { return Require(gRecordKinds.vorlageCaption, "vorlageCaption")(docID); }

std::string AngebotCaption(int64_t angebotID) {
    return Require(gRecordKinds.angebotCaption, "angebotCaption")(angebotID);
}

std::string MailKontoCaption(int64_t accountID) {
    return Require(gRecordKinds.mailKontoCaption, "mailKontoCaption")(accountID);
}

int64_t ChooseVorlageAbove() { return Require(gRecordKinds.chooseVorlage, "chooseVorlage")(); }

int WriteLetter(int64_t vorlageID, const LetterPresets& presets) {
    return Require(gRecordKinds.writeLetter, "writeLetter")(vorlageID, presets);
}

int ComposeMail(const std::string& to) { return Require(gRecordKinds.composeMail, "composeMail")(to); }

bool HandOnDokumentDeleted(int64_t docID) { return Require(gRecordKinds.dokumentDeleted, "dokumentDeleted")(docID); }

// The slot's int result is dropped, so callers cannot tell what the reload returned.
void RunReloadAllData() { Require(gRecordKinds.reloadAllData, "reloadAllData")(); }

void HandOnMarkierungenLoaded() { Require(gRecordKinds.markierungenLoaded, "markierungenLoaded")(); }
