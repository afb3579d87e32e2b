#include "addresses/addresses.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "addresses/address_list.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/menus.h"
#include "core/record_kinds.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"

std::vector<AdresseData> gAdressList;
std::vector<AdrLinkData> gAdrLinkList;
std::vector<AdresseData> gAdressPickList;
std::vector<AdresseData> gAdressMultiPickList;
int gAdresseSortColumn = 0;

namespace {

std::string TypeNameOf(int64_t typeID) {
    if (typeID <= 0) return "";
    const auto found = gAdressTypen.find(std::to_string(typeID));
    return found == gAdressTypen.end() ? "" : found->second;
}

}  // namespace

int FillAdressTypCombo(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    const auto none = gAdressTypen.find("0");
    int item = gui::AddGadgetItem(gadget, -1, none == gAdressTypen.end() ? "keine Auswahl" : none->second);
    gui::SetGadgetItemData(gadget, item, 0);
    for (const auto& [id, name] : TypeEntriesById(gAdressTypen)) {
        item = gui::AddGadgetItem(gadget, -1, name);
        gui::SetGadgetItemData(gadget, item, id);
    }
    return 0;
}

int LoadAdressen() {
    // Sorted once, by SQL: NOCASE folds A to Z only, as the list's sort by name does; names that differ
    // only there in byte order, equal names in ID order.
    bool failed = !DB_Query(gDB, "SELECT * FROM Kunden ORDER BY name COLLATE NOCASE ASC, name ASC, ID ASC;");
    size_t count = 0;
    if (!failed) {
        // Few types: each type's name is looked up once.
        std::unordered_map<int64_t, std::string> typeNames;
        while (DB_NextRow(gDB)) {
            // The records of the last load are written over, every field: their texts keep their memory.
            if (count == gAdressList.size()) gAdressList.emplace_back();
            AdresseData& a = gAdressList[count++];
            a.ID = DB_GetInt(gDB, 0);
            std::string* texts[] = {&a.anrede, &a.vorname, &a.name, &a.anschrift, &a.plz, &a.ort,
                                    &a.land, &a.kundennr, &a.email, &a.web, &a.telefon, &a.fax};
            for (int i = 0; i < 12; ++i) DB_GetTextInto(gDB, i + 1, *texts[i]);
            // The integer columns are 32-bit values in the table.
            a.kundentypID = static_cast<int32_t>(DB_GetInt(gDB, 13));
            a.isChildOnly = static_cast<int32_t>(DB_GetInt(gDB, 14));
            a.kundentagID = static_cast<int32_t>(DB_GetInt(gDB, 15));
            DB_GetTextInto(gDB, 16, a.kundentagBemerkung);
            a.hidden = 0;
            a.sortRank = 0;
            auto typeName = typeNames.find(a.kundentypID);
            if (typeName == typeNames.end()) typeName = typeNames.emplace(a.kundentypID, TypeNameOf(a.kundentypID)).first;
            a.typeName = typeName->second;
        }
        failed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    gAdressList.resize(count);
    if (failed) {
        gAdressList.clear();
        DB_ShowError("Die Adress-Daten konnten nicht geladen werden!");
        return 0;
    }
    LoadAdrLinks();
    return 0;
}

int LoadAdrLinks() {
    gAdrLinkList.clear();
    bool failed = !DB_Query(gDB, "SELECT * FROM LinkTbl_AdrLink;");
    if (!failed) {
        while (DB_NextRow(gDB))
            gAdrLinkList.push_back({DB_GetInt(gDB, 1), DB_GetInt(gDB, 2), DB_GetInt(gDB, 3)});
        failed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (failed) {
        gAdrLinkList.clear();
        DB_ShowError("Die Adressverlinkungen konnten nicht geladen werden!\r");
    }
    return 0;
}

AdresseData* FindAdresse(int64_t adrID) {
    for (AdresseData& address : gAdressList)
        if (address.ID == adrID) return &address;
    return nullptr;
}

std::string GetAdresseText(int64_t adrID, int mode) {
    if (adrID < 1) return "Adresse auswählen ...";
    const AdresseData* a = FindAdresse(adrID);
    if (!a) return "Adresse [" + std::to_string(adrID) + "] konnte nicht gefunden werden";
    return AdresseRecordText(*a, mode);
}

std::string AdresseRecordText(const AdresseData& address, int mode) {
    const AdresseData* a = &address;
    auto withComma = [](std::string& text, const std::string& part) {
        if (!part.empty()) text += ", " + part;
    };
    std::string text;
    switch (mode) {
    case ADRESSE_TEXT_FULL:
        if (!a->anrede.empty()) text = a->anrede + " ";
        text += a->name;
        for (const std::string* part : {&a->vorname, &a->anschrift, &a->plz, &a->ort}) withComma(text, *part);
        return text;
    case ADRESSE_TEXT_ANREDE_NAME:
        if (!a->anrede.empty()) text = a->anrede + " ";
        text += a->name;
        withComma(text, a->vorname);
        return text;
    case ADRESSE_TEXT_NAME:
        text = a->name;
        withComma(text, a->vorname);
        return text;
    case ADRESSE_TEXT_EMAIL: return a->email;
    default: return "";
    }
}

