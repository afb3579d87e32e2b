// Presets of a letter template: the filing name, which copies are filed, whether the Word copy opens,
// the archive branch and the document type. The template window saves them, the letter window
// starts from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VorlageSettingData {
    std::string set_name;    // "ARCHIVNAME", "WORD2ARCHIV", "PDF2ARCHIV", "OPENWORD", "ARCHIVPFAD", "DOCTYPE"
    std::string set_value;
};
// The presets of the template open in the template or the letter window.
extern std::vector<VorlageSettingData> gVorlageSettings;

// Targets of ApplyVorlageSettings.
constexpr int VORLAGE_SETTINGS_VORLAGE = 1;     // template window
constexpr int VORLAGE_SETTINGS_SCHREIBEN = 2;   // letter window

// Refills the list with the template's presets (empty for an ID below 1 or a failed query); 0.
int LoadVorlageSettings(int64_t vorlageID, std::vector<VorlageSettingData>& list);
// Resets the target's controls, then applies the list; any other target changes nothing. 0.
int ApplyVorlageSettings(const std::vector<VorlageSettingData>& list, int target);
// Replaces the template's presets by those the template window shows, all or nothing; 1 when saved.
int SaveVorlageSettings(int64_t vorlageID);
