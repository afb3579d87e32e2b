// The window "Ablage Datei bearbeiten": name, type and assignments of one archive document.
#include "archive/document_window.h"

#include <cstdint>
#include <string>

#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_archive_access.h"
#include "core/numbers/gadgets_archive_windows.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

namespace {

// Placeholder texts, shown while a field's value is 0. They are display only: SaveDokument reads
// the values of the fields, never these texts.
constexpr const char* kNoAdresse = "Adresse auswählen ...";
constexpr const char* kNoAdressAkte = "Adress-Akte auswählen ...";
constexpr const char* kNoProjekt = "Projekt auswählen ...";
constexpr const char* kNoProjektAkte = "Projekt-Akte auswählen ...";
constexpr const char* kNoZweig = "DMS-Zweig auswählen ...";
constexpr const char* kNotSaved = "Der Eintrag konnte nicht gespeichert werden!";

// HandleDokumentAssignmentClick recognises its gadgets by this list and
// FreeDokumentAssignmentFields frees by it. A select field created but not entered here would
// ignore clicks and would not be freed.
constexpr int kAssignmentFields[] = {GAD_DOKUMENT_ADRESSE, GAD_DOKUMENT_ADRESS_AKTE, GAD_DOKUMENT_PROJEKT,
                                     GAD_DOKUMENT_PROJEKT_AKTE, GAD_DOKUMENT_ZWEIG};

void Label(int fieldY, const std::string& text) { gui::TextGadget(gui::ANY, 10, fieldY + 2, 150, 15, text); }

// Value and text are set separately, so the setters below all go through here to keep them in
// step. The value is what gets saved, the text is what the user sees.
void SetField(int gadget, int64_t value, const std::string& text) {
    SelectGadget_SetValue(gadget, value);
    SelectGadget_SetText(gadget, text);
}

// The record a folder belongs to (0 = a global folder), -1 when the folder is unknown.
int64_t FolderOwner(const char* sql, int64_t folderID) {
    // -1 stays when the query fails or finds no row. It is neither 0 nor a real record ID, so
    // FolderFits turns an unknown folder down instead of taking it for a global one.
    int64_t owner = -1;
    if (DB_Query(gDB, sql, {folderID})) {
        if (DB_NextRow(gDB)) owner = DB_GetInt(gDB, 0);
        DB_Finish(gDB);
    }
    return owner;
}

// A folder chosen for one address or project must not follow the document to another record; a global
// folder fits every record.
bool FolderFits(const char* ownerSql, int64_t folderID, int64_t recordID) {
    // No folder chosen fits anything and needs no query. Otherwise, with a folder of address 7,
    // choosing address 9 gives owner 7 and false; a folder with owner 0 gives true for both.
    if (folderID <= 0) return true;
    const int64_t owner = FolderOwner(ownerSql, folderID);
    return owner == 0 || owner == recordID;
}

// The address and the project, each with its folder: a folder belongs to one record or is global.
struct RecordFields {
    int field, folderField;
    const char* folderOwnerSql;
    int64_t (*choose)(int64_t current, int parentWindow);
    int64_t (*chooseFolder)(int64_t recordID, int64_t current, int parentWindow);
    void (*setField)(int64_t);
    void (*setFolderField)(int64_t);
};

// The owner query takes the folder ID as its single parameter and must return the owning record in
// column 0, where FolderOwner reads it.
RecordFields AdresseFields() {
    return {GAD_DOKUMENT_ADRESSE, GAD_DOKUMENT_ADRESS_AKTE, "SELECT kundenID FROM Kunden_Akten WHERE ID=?;",
            ChooseAdresse, ChooseAdressAkte, SetDokumentAdresseField,
            SetDokumentAdressAkteField};
}

RecordFields ProjektFields() {
    return {GAD_DOKUMENT_PROJEKT, GAD_DOKUMENT_PROJEKT_AKTE, "SELECT projID FROM Projekt_Akten WHERE ID=?;",
            ChooseProjekt, ChooseProjektAkte, SetDokumentProjektField,
            SetDokumentProjektAkteField};
}

// A click on the button of the record's or the folder's field; false when the gadget is neither.
bool OnRecordClick(const RecordFields& r, int gadget, int type) {
    // Both values are read before a chooser runs, so the choice can be compared with what the
    // field held before.
    const int64_t recordID = SelectGadget_GetValue(r.field);
    const int64_t folderID = SelectGadget_GetValue(r.folderField);
    if (gadget == r.field && type == gui::ET_LEFT_CLICK) {
        const int64_t chosen = r.choose(recordID, WIN_DOKUMENT_EDIT);
        r.setField(chosen);
        // The folder is dropped only when the record really changed and the folder belongs to
        // another one. Choosing the same record again, or having a global folder, keeps it.
        if (chosen != recordID && !FolderFits(r.folderOwnerSql, folderID, chosen)) r.setFolderField(0);
    } else if (gadget == r.field) {
        // Clearing the record also clears a global folder, unlike a change of record. This branch
        // takes every type but a left click; HandleDokumentAssignmentClick lets only right clicks
        // get this far.
        r.setField(0);
        r.setFolderField(0);
    } else if (gadget == r.folderField && type == gui::ET_LEFT_CLICK) {
        r.setFolderField(r.chooseFolder(recordID, folderID, WIN_DOKUMENT_EDIT));
    } else if (gadget == r.folderField) {
        r.setFolderField(0);
    } else {
        return false;
    }
    return true;
}

// OnRecordClick acts as well as tests: the first pair that knows the gadget has already handled
// the click, and the short-circuit keeps the second from running.
void OnClick(int gadget, int type) {
    if (OnRecordClick(AdresseFields(), gadget, type) || OnRecordClick(ProjektFields(), gadget, type)) return;
    if (gadget != GAD_DOKUMENT_ZWEIG) return;
    if (type == gui::ET_LEFT_CLICK) SetDokumentZweigField(ChooseDokumentZweig(SelectGadget_GetValue(gadget)));
    else SetDokumentZweigField(0);
}

// The assignment block starts at 110, so its buttons stand at 265 and end at 290 in a window 295
// high. A row added above needs a larger start value and a higher window. Both date fields are
// disabled because SaveDokument does not write them.
void OpenEditWindow(int owner) {
    gui::OpenWindow(WIN_DOKUMENT_EDIT, gui::IGNORE, gui::IGNORE, 470, 295, "Ablage Datei bearbeiten",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, owner);
    Label(10, "Datei:");
    gui::StringGadget(GAD_DOKUMENT_DATEI, 160, 10, 300, 20, "");
    Label(35, "Datei Datum:");
    gui::StringGadget(GAD_DOKUMENT_DATEI_DATUM, 160, 35, 300, 20, "");
    gui::DisableGadget(GAD_DOKUMENT_DATEI_DATUM, true);
    Label(60, "Import Datum:");
    gui::StringGadget(GAD_DOKUMENT_IMPORT_DATUM, 160, 60, 300, 20, "");
    gui::DisableGadget(GAD_DOKUMENT_IMPORT_DATUM, true);
    Label(85, "Dokumententyp:");
    gui::ComboBoxGadget(GAD_DOKUMENT_EDIT_TYP, 160, 85, 300, 20);
    CreateDokumentAssignmentFields(110);
}

// Expects the window's gadgets to exist and the type combo to be filled, since the type is
// selected by its item data. The project comes before its folder because setting the project also
// loads that project's folders.
void ShowDokument(const DokumentData& document) {
    gui::SetGadgetText(GAD_DOKUMENT_DATEI, document.datei_name);
    gui::SetGadgetText(GAD_DOKUMENT_DATEI_DATUM, document.datei_datum);
    gui::SetGadgetText(GAD_DOKUMENT_IMPORT_DATUM, document.import_datum);
    if (document.docTypID > 0) SelectItemByData(GAD_DOKUMENT_EDIT_TYP, document.docTypID);
    SetDokumentAdresseField(document.kundenID);
    SetDokumentAdressAkteField(document.kundenAktenID);
    SetDokumentProjektField(document.projID);
    SetDokumentProjektAkteField(document.projAktenID);
    SetDokumentZweigField(document.subArchivID);
}

// Fields of a part of the archive the user has no right to at all cannot be clicked.
void DisableFieldsWithoutRight() {
    // Disabling leaves the values set by ShowDokument alone. SaveDokument still writes them, so an
    // assignment the user may not change is kept when he saves other fields.
    if (CheckRecht(RECHT_ARCHIV_ADRESSEN, 0, 0) == RECHTSTUFE_KEINE) {
        gui::DisableGadget(GAD_DOKUMENT_ADRESSE, true);
        gui::DisableGadget(GAD_DOKUMENT_ADRESS_AKTE, true);
    }
    if (CheckRecht(RECHT_ARCHIV_PROJEKTE, 0, 0) == RECHTSTUFE_KEINE) {
        gui::DisableGadget(GAD_DOKUMENT_PROJEKT, true);
        gui::DisableGadget(GAD_DOKUMENT_PROJEKT_AKTE, true);
    }
    if (CheckRecht(RECHT_ARCHIV_ZWEIGE, 0, 0) == RECHTSTUFE_KEINE) gui::DisableGadget(GAD_DOKUMENT_ZWEIG, true);
}

// Looks at the event being handled, so it is only meaningful inside an event handler such as the
// one in RunDokumentAssignmentWindow.
bool Clicked(int gadget) { return gui::EventGadget() == gadget && gui::EventType() == gui::ET_LEFT_CLICK; }

}  // namespace

bool MayUseDokument(int64_t docID) {
    if (CheckDokumentZugriff(docID) == 1) return true;
    gui::MessageRequester("Fehlende Berechtigung",
                          "Sie haben nicht die Berechtigung, diese Datei zu öffnen bzw. zu bearbeiten!",
                          gui::MB_OK | gui::MB_ICONERROR);
    return false;
}

// To be called before the document's own window opens, as the answer depends on which window is
// active at that moment.
DokumentWindowOrigin CurrentDokumentWindowOrigin() {
    const int owner = DialogOwnerWindow();
    return {owner, owner == WIN_MAIN || owner < 0};
}

const DokumentData* FindDokumentOf(const DokumentWindowOrigin& origin, int64_t docID) {
    return origin.fromArchivePage ? FindDokument(docID) : FindRecordDokument(docID);
}

// The gadgets go into the window opened last, so callers open WIN_DOKUMENT_EDIT first. The block
// reaches from y to y + 180: started at 110, the branch field stands at 225 and the buttons at
// 265.
void CreateDokumentAssignmentFields(int y) {
    Label(y, "Adresse:");
    SelectGadget_Create(GAD_DOKUMENT_ADRESSE, 160, y, 300, 20, kNoAdresse);
    Label(y + 25, "Adress-Akte:");
    SelectGadget_Create(GAD_DOKUMENT_ADRESS_AKTE, 160, y + 25, 300, 20, kNoAdressAkte);
    Label(y + 50, "Projekt:");
    SelectGadget_Create(GAD_DOKUMENT_PROJEKT, 160, y + 50, 300, 20, kNoProjekt);
    Label(y + 75, "Projekt-Akte:");
    SelectGadget_Create(GAD_DOKUMENT_PROJEKT_AKTE, 160, y + 75, 300, 20, kNoProjektAkte);
    CreateSeparator(gui::ANY, 10, y + 105, 450, 1, 0);
    Label(y + 115, "DMS-Zweig:");
    SelectGadget_Create(GAD_DOKUMENT_ZWEIG, 160, y + 115, 300, 20, kNoZweig);
    CreateSeparator(gui::ANY, 10, y + 145, 450, 1, 0);
    gui::ButtonGadget(GAD_DOKUMENT_UEBERNEHMEN, 255, y + 155, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_DOKUMENT_ABBRECHEN, 360, y + 155, 100, 25, "Abbrechen");
}

void SetDokumentAdresseField(int64_t adrID) {
    SetField(GAD_DOKUMENT_ADRESSE, adrID, adrID > 0 ? GetAdresseText(adrID, ADRESSE_TEXT_FULL) : kNoAdresse);
}

void SetDokumentAdressAkteField(int64_t folderID) {
    SetField(GAD_DOKUMENT_ADRESS_AKTE, folderID, folderID > 0 ? GetAdressAkteText(folderID) : kNoAdressAkte);
}

// The folder list is loaded for 0 too, so clearing the project does not leave the old project's
// folders loaded. The folder field itself is not touched; the caller decides whether its value
// still fits.
void SetDokumentProjektField(int64_t projID) {
    SetField(GAD_DOKUMENT_PROJEKT, projID, projID > 0 ? GetProjektText(projID, 0) : kNoProjekt);
    LoadProjektAkten(projID);
}

void SetDokumentProjektAkteField(int64_t folderID) {
    SetField(GAD_DOKUMENT_PROJEKT_AKTE, folderID, folderID > 0 ? GetProjektAkteText(folderID, 0) : kNoProjektAkte);
}

void SetDokumentZweigField(int64_t zweigID) {
    SetField(GAD_DOKUMENT_ZWEIG, zweigID, zweigID > 0 ? GetDokumentZweigName(zweigID) : kNoZweig);
}

bool HandleDokumentAssignmentClick(int gadget, int type) {
    bool isField = false;
    for (int field : kAssignmentFields) isField = isField || field == gadget;
    if (!isField || !SelectGadget_IsButtonHit(gadget)) return false;
    // Other event types must stop here, because OnClick treats whatever is not a left click as a
    // request to clear the field.
    if (type != gui::ET_LEFT_CLICK && type != gui::ET_RIGHT_CLICK) return false;
    OnClick(gadget, type);
    return true;
}

void FreeDokumentAssignmentFields() {
    for (int field : kAssignmentFields) SelectGadget_Free(field);
}

// The handler returns false to end the loop and true to go on. Both callers open the window and
// create the fields beforehand, and free and close them afterwards.
int RunDokumentAssignmentWindow(const std::function<int()>& take) {
    int result = 0;
    // The wrapper notes the result of take, so the return value is right no matter whether the
    // button or the close question ran it.
    const CloseQuestion question{GAD_DOKUMENT_UEBERNEHMEN, "Das Dokument", [&] { return (result = take()) == 1; }};
    RunEditWindow(WIN_DOKUMENT_EDIT, question, [&](int) {
        if (Clicked(GAD_DOKUMENT_ABBRECHEN)) return false;
        // A take that gives 1 makes save() true and the handler false, which ends the loop. With 0
        // the window stays open and the entries can be corrected.
        if (Clicked(GAD_DOKUMENT_UEBERNEHMEN)) return !question.save();
        HandleDokumentAssignmentClick(gui::EventGadget(), gui::EventType());
        return true;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    return result == 1 ? 1 : 0;
}

// Reads its values straight from the gadgets, so the window must still be open. Each 0 returned
// here keeps it open, as RunDokumentAssignmentWindow ends only on 1.
int SaveDokument(int64_t docID) {
    if (docID <= 0) return 0;
    if (CheckRecht(RECHT_ARCHIV, 1, 1) != RECHTSTUFE_VOLL) return 0;
    const std::string name = TrimSpaces(gui::GetGadgetText(GAD_DOKUMENT_DATEI));
    // A negative state means that no type is selected. There is then no item to ask for data, and
    // the document is saved with type 0.
    const int64_t typeItem = gui::GetGadgetState(GAD_DOKUMENT_EDIT_TYP);
    const int64_t docTypID = typeItem < 0 ? 0 : gui::GetGadgetItemData(GAD_DOKUMENT_EDIT_TYP, static_cast<int>(typeItem));
    // The name was trimmed before, so one made of spaces alone is refused as well.
    if (name.empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie einen gültigen Dateinamen ein!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        gui::SetActiveGadget(GAD_DOKUMENT_DATEI);
        return 0;
    }
    // The values are bound by position: the project folder comes before the address folder, in the
    // order of the columns. Swapping two IDs would raise no error and store wrong assignments.
    if (!DB_Update(gDB,
                   "UPDATE Dok_Archiv SET datei_name=?, kundenID=?, projID=?, projAktenID=?, kundenAktenID=?, "
                   "subArchivID=?, docTypID=? WHERE ID=?;",
                   {name, SelectGadget_GetValue(GAD_DOKUMENT_ADRESSE), SelectGadget_GetValue(GAD_DOKUMENT_PROJEKT),
                    SelectGadget_GetValue(GAD_DOKUMENT_PROJEKT_AKTE), SelectGadget_GetValue(GAD_DOKUMENT_ADRESS_AKTE),
                    SelectGadget_GetValue(GAD_DOKUMENT_ZWEIG), docTypID, docID})) {
        DB_ShowError(kNotSaved);
        return 0;
    }
    // Another user may have deleted the document while the window was open.
    if (DB_ChangedRows(gDB) == 0) {
        gui::MessageRequester("DB Fehler", std::string(kNotSaved) + "\rDer Eintrag existiert nicht mehr.",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    return 1;
}

// Rights are checked before anything opens. A user with less than the full right still gets the
// window, but with "Übernehmen" disabled, so he can only look.
int EditDokument(int64_t docID) {
    if (docID <= 0) return 0;
    const int recht = CheckRecht(RECHT_ARCHIV, 1, 0);
    if (recht == RECHTSTUFE_KEINE) return 0;
    if (!MayUseDokument(docID)) return 0;

    // Taken before OpenEditWindow, since the new window may become the active one and hide where
    // the call came from.
    const DokumentWindowOrigin origin = CurrentDokumentWindowOrigin();
    OpenEditWindow(origin.owner);
    // Modal from its first showing, which the message of a record gone meanwhile brings before its loop.
    const gui::ModalLoop modal(WIN_DOKUMENT_EDIT);
    FillDokumentTypCombo(GAD_DOKUMENT_EDIT_TYP);
    // The record is only used to fill the gadgets before the loop starts; saving works with docID
    // alone.
    const DokumentData* document = FindDokumentOf(origin, docID);
    int result = 0;
    if (!document) {
        gui::MessageRequester("Fehler", "Der Eintrag mit der ID [" + std::to_string(docID) + "] konnte nicht geladen werden!",
                              gui::MB_OK);
    } else {
        ShowDokument(*document);
        DisableFieldsWithoutRight();
        if (recht != RECHTSTUFE_VOLL) gui::DisableGadget(GAD_DOKUMENT_UEBERNEHMEN, true);
        result = RunDokumentAssignmentWindow([docID] { return SaveDokument(docID); });
    }
    // Reached with and without a record, since the fields were created in both cases. They are
    // freed while their window still exists.
    FreeDokumentAssignmentFields();
    gui::CloseWindow(WIN_DOKUMENT_EDIT);
    return result;
}
