/*
 * Carries a template's presets between the table vorlagen_settings and the controls of two
 * windows. They travel as pairs of name and value text: loading fills a list from the rows,
 * applying puts that list on the controls of either window, and saving reads the template window's
 * controls and replaces the rows. Options that are off or empty get no row, so applying has to
 * reset the controls before it goes through the list.
 */
#include "letters/vorlage_settings.h"

#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "platform/gui/gui_gadgets.h"
#include "widgets/select_gadget.h"

std::vector<VorlageSettingData> gVorlageSettings;

namespace {

struct PresetGadgets {
    int name, word, pdf, openWord, branch, type;
};

// False for an unknown target, with gadgets left as it was; ApplyVorlageSettings then stops before
// it touches a control.
bool GadgetsOf(int target, PresetGadgets& gadgets) {
    if (target == VORLAGE_SETTINGS_VORLAGE) {
        gadgets = {GAD_VORLAGE_ARCHIVNAME, GAD_VORLAGE_WORD2ARCHIV, GAD_VORLAGE_PDF2ARCHIV,
                   GAD_VORLAGE_OPENWORD,   GAD_VORLAGE_ARCHIVPFAD,  GAD_VORLAGE_DOCTYPE};
        return true;
    }
    if (target == VORLAGE_SETTINGS_SCHREIBEN) {
        gadgets = {GAD_SCHREIBEN_ARCHIVNAME, GAD_SCHREIBEN_WORD2ARCHIV, GAD_SCHREIBEN_PDF2ARCHIV,
                   GAD_SCHREIBEN_OPENWORD,   GAD_SCHREIBEN_ARCHIVPFAD,  GAD_SCHREIBEN_DOCTYPE};
        return true;
    }
    return false;
}

// Without a selection the combo's state is negative; that becomes 0, which SaveVorlageSettings
// takes as no document type.
int64_t SelectedItemData(int combo) {
    const int64_t item = gui::GetGadgetState(combo);
    return item < 0 ? 0 : gui::GetGadgetItemData(combo, static_cast<int>(item));
}

}  // namespace

int LoadVorlageSettings(int64_t vorlageID, std::vector<VorlageSettingData>& list) {
    list.clear();
    if (vorlageID <= 0) return 0;
    const char* failedText = "Die Voreinstellungen konnten nicht geladen werden!\r";
    DbRows rows(gDB, "SELECT * FROM vorlagen_settings WHERE archivDocID=?;", {vorlageID});
    while (rows.Next()) list.push_back({rows.Text("set_name"), rows.Text("set_value")});
    if (rows.Failed()) {
        // Rows read before the failure are dropped too, so the caller gets either the whole set or
        // none.
        list.clear();
        DB_ShowError(failedText);
    }
    return 0;
}

int ApplyVorlageSettings(const std::vector<VorlageSettingData>& list, int target) {
    PresetGadgets g{};
    if (!GadgetsOf(target, g)) return 0;
    // A preset that is off has no row, so without this reset the values of the template shown
    // before would stay.
    gui::SetGadgetText(g.name, "");
    for (int box : {g.word, g.pdf, g.openWord}) gui::SetGadgetState(box, 0);
    SelectGadget_SetValue(g.branch, 0);
    SelectGadget_SetText(g.branch, "Archivzweig auswählen ...");
    gui::SetGadgetState(g.type, 0);
    for (const VorlageSettingData& setting : list) {
        const std::string& name = setting.set_name;
        if (name == "ARCHIVNAME") {
            gui::SetGadgetText(g.name, setting.set_value);
        } else if (name == "WORD2ARCHIV" || name == "PDF2ARCHIV" || name == "OPENWORD") {
            const int box = name == "WORD2ARCHIV" ? g.word : name == "PDF2ARCHIV" ? g.pdf : g.openWord;
            // Only the exact text "1" ticks the box; another value leaves it at the 0 from the
            // reset.
            if (setting.set_value == "1") gui::SetGadgetState(box, 1);
        } else if (name == "ARCHIVPFAD") {
            const int64_t zweigID = TextToInt(setting.set_value);
            SelectGadget_SetValue(g.branch, zweigID);
            SelectGadget_SetText(g.branch, GetDokumentZweigName(zweigID));
        } else if (name == "DOCTYPE") {
            SelectItemByData(g.type, TextToInt(setting.set_value));
        }
    }
    return 0;
}

// With the name "Brief", the PDF box ticked and nothing else chosen, two rows result: ARCHIVNAME =
// Brief and PDF2ARCHIV = 1.
int SaveVorlageSettings(int64_t vorlageID) {
    if (vorlageID <= 0) return 0;
    PresetGadgets g{};
    GadgetsOf(VORLAGE_SETTINGS_VORLAGE, g);
    std::vector<std::pair<const char*, std::string>> presets;
    const std::string name = TrimSpaces(gui::GetGadgetText(g.name));
    if (!name.empty()) presets.emplace_back("ARCHIVNAME", name);
    if (gui::GetGadgetState(g.word)) presets.emplace_back("WORD2ARCHIV", "1");
    if (gui::GetGadgetState(g.pdf)) presets.emplace_back("PDF2ARCHIV", "1");
    if (gui::GetGadgetState(g.openWord)) presets.emplace_back("OPENWORD", "1");
    if (const int64_t zweigID = SelectGadget_GetValue(g.branch)) presets.emplace_back("ARCHIVPFAD", std::to_string(zweigID));
    if (const int64_t typeID = SelectedItemData(g.type)) presets.emplace_back("DOCTYPE", std::to_string(typeID));

    // All or nothing: a half-written set would silently drop presets of the template.
    constexpr const char* kSavepoint = "save_vorlage_settings";
    bool stored = DB_BeginSavepoint(gDB, kSavepoint) &&
                  DB_Update(gDB, "DELETE FROM vorlagen_settings WHERE archivDocID=?;", {vorlageID});
    // The first failed insert ends the loop and leaves stored false, so the release below is
    // skipped and the old rows come back with the rollback.
    for (size_t i = 0; stored && i < presets.size(); ++i)
        stored = DB_Update(gDB, "INSERT INTO vorlagen_settings (archivDocID, set_name, set_value) VALUES (?, ?, ?);",
                           {vorlageID, std::string(presets[i].first), presets[i].second});
    if (stored && DB_ReleaseSavepoint(gDB, kSavepoint)) return 1;
    DB_RollbackSavepoint(gDB, kSavepoint);
    DB_ShowError("Fehler beim Speichern der Voreinstellungen!\r");
    return 0;
}
