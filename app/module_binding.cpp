/*
 * Connects lower layers to operations they do not call directly, by filling the function slots of
 * gRecordKinds. BindRecordKinds has to run before anything uses those slots. One of them,
 * markierungenLoaded, gets RebuildAdressListPopup, which builds the address popup again from the
 * current marks.
 */
#include "app/module_binding.h"

#include <cstdint>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "addresses/addresses.h"
#include "addresses/popups.h"
#include "app/app_operations.h"
#include "app/popup_menus.h"
#include "archive/archive.h"
#include "core/record_kinds.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "letters/template_analysis.h"
#include "mail/mail.h"
#include "mail/popups.h"
#include "platform/mail/mail_lib.h"
#include "users/master_types.h"
#include "windows/windows.h"

// The namespace is needed: without it this function would call itself.
void BindMailLibrary() { maillib::BindMailLibrary(); }

// The three lists run in step: items[i] must be the menu number for marks[i], so
// AssignMarkierungMenuItems has to return one number per ID in the same order.
void RebuildAdressListPopup() {
    const std::vector<const MarkierungData*> marks = MarkierungenById();
    std::vector<int64_t> ids;
    for (const MarkierungData* mark : marks) ids.push_back(mark->ID);
    const std::vector<int> items = AssignMarkierungMenuItems(ids);
    std::vector<MarkMenuItem> menu;
    for (size_t i = 0; i < marks.size(); ++i) {
        // Marks are keyed by their ID as decimal text, so mark 12 is found under "12". The number
        // is stored in the record as well as in the menu, which keeps the two in agreement.
        gMarkierungen[std::to_string(marks[i]->ID)].menuItem = items[i];
        menu.push_back({items[i], marks[i]->name, marks[i]->image, marks[i]->ID});
    }
    BuildAdressListPopupMenu(menu);
}

void BindRecordKinds() {
    // Through the seams, so that the tests of the main window can record them.
    gRecordKinds.open[RECORD_ADRESSE] = [](int64_t id) { return gDispatch.EditAdresse(id); };
    gRecordKinds.open[RECORD_PROJEKT] = [](int64_t id) { return gDispatch.EditProjekt(id); };
    // Opening a template means writing a letter from it, with nothing preselected.
    gRecordKinds.open[RECORD_VORLAGE] = [](int64_t id) { return gDispatch.WriteLetterWithPresets(id, LetterPresets{}); };
    gRecordKinds.open[RECORD_ANGEBOT] = [](int64_t id) { return gDispatch.EditAngebot(id); };
    gRecordKinds.open[RECORD_MAIL_KONTO] = [](int64_t id) { return gDispatch.OpenMailComposeWindow(id); };
    // A document that is no template gets the hint and no caption.
    gRecordKinds.vorlageCaption = [](int64_t id) {
        return gDispatch.IsVorlage(id, 0) == 1 ? gDispatch.GetDokumentName(id) : std::string();
    };
    gRecordKinds.angebotCaption = [](int64_t id) { return gDispatch.GetAngebotCaption(id, 1); };
    gRecordKinds.mailKontoCaption = [](int64_t id) { return gDispatch.GetMailAccountText(id, 0); };
    gRecordKinds.chooseVorlage = [] { return gDispatch.ChooseVorlage(); };
    // Unlike the open slot for templates, this one passes the caller's presets on.
    gRecordKinds.writeLetter = [](int64_t id, const LetterPresets& presets) {
        return gDispatch.WriteLetterWithPresets(id, presets);
    };
    // This slot, dokumentDeleted and markierungenLoaded hold their functions directly, so a
    // replaced gDispatch entry does not intercept the call itself.
    gRecordKinds.composeMail = ComposeMailTo;
    gRecordKinds.dokumentDeleted = DeleteVorschauPackOf;
    gRecordKinds.reloadAllData = [] { return gDispatch.ReloadAllData(); };
    gRecordKinds.markierungenLoaded = RebuildAdressListPopup;
}
