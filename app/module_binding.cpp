#include "app/module_binding.h"

#include <cstdint>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "addresses/addresses.h"
#include "app/app_operations.h"
#include "app/popup_menus.h"
#include "archive/archive.h"
#include "core/record_kinds.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "letters/template_analysis.h"
#include "mail/mail.h"
#include "platform/mail/mail_lib.h"
#include "users/master_types.h"
#include "users/type_windows.h"
#include "windows/windows.h"

void BindMailLibrary() { maillib::BindMailLibrary(); }

void RebuildAdressListPopup() {
    const std::vector<const MarkierungData*> marks = MarkierungenById();
    std::vector<int64_t> ids;
    for (const MarkierungData* mark : marks) ids.push_back(mark->ID);
    const std::vector<int> items = AssignMarkierungMenuItems(ids);
    std::vector<MarkMenuItem> menu;
    for (size_t i = 0; i < marks.size(); ++i) {
        gMarkierungen[std::to_string(marks[i]->ID)].menuItem = items[i];
        menu.push_back({items[i], marks[i]->name, marks[i]->image});
    }
    BuildAdressListPopupMenu(menu);
}

void BindTypeWindows() {
    // Through the seams, so that the tests of the main window can record them.
    RegisterTypeWindowReload(TYPE_ADRESS_TYP, [] { return gDispatch.LoadAdressTypen(); });
    RegisterTypeWindowReload(TYPE_MARKIERUNG, [] { return gDispatch.LoadMarkierungen(); });
    RegisterTypeWindowReload(TYPE_DOKUMENT_TYP, [] { return gDispatch.LoadDokumentTypMap(); });
    RegisterTypeWindowReload(TYPE_PROJEKT_TYP, [] { return gDispatch.LoadProjektTypen(); });
    RegisterTypeWindowReload(TYPE_ADRLINK_TYP, [] { return gDispatch.LoadAdrLinkTypen(); });
    RegisterTypeWindowReload(TYPE_AUFGABE_STATUS, [] { return gDispatch.LoadAufgabeStatus(); });
    RegisterTypeWindowReload(TYPE_VERLAUF_TYP, [] { return gDispatch.LoadVerlaufTypen(); });
    SetTypeWindowReloadAll([] { return gDispatch.ReloadAllData(); });
}

void BindRecordKinds() {
    // Through the seams, so that the tests of the main window can record them.
    RecordKindEntry& adresse = gRecordKinds.kinds[RECORD_ADRESSE];
    adresse.open = [](int64_t id) { return gDispatch.EditAdresse(id); };
    RecordKindEntry& projekt = gRecordKinds.kinds[RECORD_PROJEKT];
    projekt.open = [](int64_t id) { return gDispatch.EditProjekt(id); };
    RecordKindEntry& vorlage = gRecordKinds.kinds[RECORD_VORLAGE];
    vorlage.open = [](int64_t id) { return gDispatch.WriteLetterWithPresets(id, LetterPresets{}); };
    // A document that is no template gets the hint and no caption.
    vorlage.caption = [](int64_t id) {
        return gDispatch.IsVorlage(id, 0) == 1 ? gDispatch.GetDokumentName(id) : std::string();
    };
    vorlage.choose = [](int64_t) { return gDispatch.ChooseVorlage(); };
    RecordKindEntry& angebot = gRecordKinds.kinds[RECORD_ANGEBOT];
    angebot.open = [](int64_t id) { return gDispatch.EditAngebot(id); };
    angebot.caption = [](int64_t id) { return gDispatch.GetAngebotCaption(id, 1); };
    RecordKindEntry& mailKonto = gRecordKinds.kinds[RECORD_MAIL_KONTO];
    mailKonto.open = [](int64_t id) { return gDispatch.OpenMailComposeWindow(id); };
    mailKonto.caption = [](int64_t id) { return gDispatch.GetMailAccountText(id, 0); };
    gRecordKinds.writeLetter = [](int64_t id, const LetterPresets& presets) {
        return gDispatch.WriteLetterWithPresets(id, presets);
    };
    gRecordKinds.composeMail = ComposeMailTo;
    gRecordKinds.dokumentDeleted = DeleteVorschauPackOf;
    gRecordKinds.reloadAllData = [] { return gDispatch.ReloadAllData(); };
    gRecordKinds.markierungenLoaded = RebuildAdressListPopup;
}
