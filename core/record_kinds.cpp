#include "core/record_kinds.h"

RecordKindRegistry gRecordKinds;

int OpenRecord(RecordKind kind, int64_t id) {
    const RecordKindEntry& entry = gRecordKinds.kinds[kind];
    return entry.open ? entry.open(id) : 0;
}

std::string RecordCaption(RecordKind kind, int64_t id) {
    const RecordKindEntry& entry = gRecordKinds.kinds[kind];
    return entry.caption ? entry.caption(id) : std::string();
}

int64_t ChooseRecord(RecordKind kind, int64_t currentID) {
    const RecordKindEntry& entry = gRecordKinds.kinds[kind];
    return entry.choose ? entry.choose(currentID) : currentID;
}

int WriteLetter(int64_t vorlageID, const LetterPresets& presets) {
    return gRecordKinds.writeLetter ? gRecordKinds.writeLetter(vorlageID, presets) : 0;
}

int ComposeMail(const std::string& to) { return gRecordKinds.composeMail ? gRecordKinds.composeMail(to) : 0; }

bool HandOnDokumentDeleted(int64_t docID) {
    return gRecordKinds.dokumentDeleted ? gRecordKinds.dokumentDeleted(docID) : true;
}

bool RunReloadAllData() {
    if (!gRecordKinds.reloadAllData) return false;
    gRecordKinds.reloadAllData();
    return true;
}

void HandOnMarkierungenLoaded() {
    if (gRecordKinds.markierungenLoaded) gRecordKinds.markierungenLoaded();
}
