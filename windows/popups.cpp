/*
 * Runs the popup menu items for the archived documents and the history entries of a record.
 * RunRecordPopupItem looks an item up in the two tables, asks the caller's context for the
 * selected row and hands both to RunPopupAction. The handlers in the tables receive only row
 * numbers, so they reach the record's IDs, its rights and the refresh callbacks through tContext,
 * which is set just for the length of that call. A callback runs only when the action reports
 * success, so a refused or cancelled action leaves the caller's lists alone.
 */
#include "windows/popups.h"

#include "activities/activities.h"
#include "archive/archive.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "letters/letters.h"
#include "mail/mail.h"

namespace {

// Borrowed from the caller, not owned; null outside RunRecordPopupItem, so a handler that reads it
// must not be called directly.
const RecordPopupContext* tContext = nullptr;   // while an item runs

void OpenDokumentRow(int64_t doc, int64_t) { OpenDokument(doc); }
void SaveDokumentRow(int64_t doc, int64_t) { SaveDokumentCopyAs(doc); }
void MailDokumentRow(int64_t doc, int64_t) { ComposeMailWithDokument(doc); }
// The right is asked first: without it the short circuit skips EditDokument. The callback gets
// false after an edit of an existing entry, true after a conversion or deletion.
void EditDokumentRow(int64_t doc, int64_t) {
    if (tContext->fullRight() && EditDokument(doc) == 1) tContext->dokumentChanged(false);
}
void EditZugriffRow(int64_t doc, int64_t) {
    if (EditDokumentZugriff(doc) == 1) tContext->dokumentChanged(false);
}
// Success here is any result above 0, not exactly 1 as in the other handlers.
void PdfOfDokumentRow(int64_t doc, int64_t) {
    if (ConvertDokumentToPdf(doc, 0) > 0) tContext->dokumentChanged(true);
}
void DeleteDokumentRow(int64_t doc, int64_t) {
    if (tContext->fullRight() && DeleteDokument(doc) == 1) tContext->dokumentChanged(true);
}

// Entry 0 makes EditVerlauf create an entry, so the selected row is ignored.
void NewVerlauf(int64_t, int64_t) {
    if (EditVerlauf(0, tContext->adrID, tContext->projID, tContext->recht) == 1) tContext->reloadVerlauf();
}
void EditVerlaufRow(int64_t entry, int64_t) {
    if (EditVerlauf(entry, tContext->adrID, tContext->projID, tContext->recht) == 1) tContext->reloadVerlauf();
}
// A changed mark asks for a refill, where the other history actions ask for a reload.
void MarkVerlaufRow(int64_t entry, int64_t) {
    if (ToggleVerlaufMark(entry, tContext->recht) == 1) tContext->refillVerlauf();
}
void DeleteVerlaufRow(int64_t entry, int64_t) {
    if (DeleteVerlauf(entry, tContext->recht) == 1) tContext->reloadVerlauf();
}

}  // namespace

bool RunRecordPopupItem(const RecordPopupContext& context, int item) {
    tContext = &context;
    bool theirs = false;
    // The row is fetched only after the table matches, so a foreign item touches neither callback
    // and returns false.
    if (FindPopupAction(RecordDmsPopup(), item)) {
        const int64_t doc = context.dokument();
        // Documents need a positive ID, while a history entry counts as selected for any value but
        // 0: -5 gives false here and true below.
        theirs = RunPopupAction(RecordDmsPopup(), item, doc, doc > 0);
    } else if (FindPopupAction(VerlaufPopup(), item)) {
        const int64_t entry = context.verlaufEntry();
        theirs = RunPopupAction(VerlaufPopup(), item, entry, entry != 0);
    }
    tContext = nullptr;
    return theirs;
}

const PopupTable& RecordDmsPopup() {
    // Built on the first call and kept, so lookup and run see the same table.
    static const PopupTable table{POPUP_RECORD_DMS,
                                  {
                                      PopupItem(MENU_RECORD_DMS_OEFFNEN, "Datei öffnen", OpenDokumentRow, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_RECORD_DMS_SPEICHERN_UNTER, "Speichern unter ...", SaveDokumentRow, true, IMG_SAVE),
                                      PopupItem(MENU_RECORD_DMS_MAIL, "Via E-Mail versenden", MailDokumentRow, true, IMG_MAIL),
                                      PopupSeparator(),
                                      PopupItem(MENU_RECORD_DMS_BEARBEITEN, "DMS Eintrag bearbeiten", EditDokumentRow, true),
                                      PopupItem(MENU_RECORD_DMS_ZUGRIFF, "Zugriffsrecht für diesen Eintrag", EditZugriffRow, true, IMG_ACCESS),
                                      PopupSeparator(),
                                      PopupItem(MENU_RECORD_DMS_PDF, "In PDF umwandeln", PdfOfDokumentRow, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_RECORD_DMS_LOESCHEN, "Dokument aus Archiv löschen", DeleteDokumentRow, true),
                                  }};
    return table;
}

const PopupTable& VerlaufPopup() {
    // The new-entry item alone goes without the flag the other items carry, as it needs no
    // selected row.
    static const PopupTable table{POPUP_VERLAUF,
                                  {
                                      PopupItem(MENU_VERLAUF_NEU, "Neuer Eintrag", NewVerlauf),
                                      PopupItem(MENU_VERLAUF_BEARBEITEN, "Eintrag bearbeiten", EditVerlaufRow, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_VERLAUF_MARKIEREN, "Eintrag markieren", MarkVerlaufRow, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_VERLAUF_LOESCHEN, "Eintrag löschen", DeleteVerlaufRow, true),
                                  }};
    return table;
}
