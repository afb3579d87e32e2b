#include "addresses/addresses.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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
uint64_t gAdressListLoads = 0;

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

void ReadAdresseRow(DbRows& rows, AdresseData& a) {
    a.ID = rows.Int("ID");
    rows.TextInto("anrede", a.anrede);
    rows.TextInto("vorname", a.vorname);
    rows.TextInto("name", a.name);
    rows.TextInto("anschrift", a.anschrift);
    rows.TextInto("plz", a.plz);
    rows.TextInto("ort", a.ort);
    rows.TextInto("land", a.land);
    rows.TextInto("kundennr", a.kundennr);
    rows.TextInto("email", a.email);
    rows.TextInto("web", a.web);
    rows.TextInto("telefon", a.telefon);
    rows.TextInto("fax", a.fax);
    // The integer columns are 32-bit values in the table.
    a.kundentypID = static_cast<int32_t>(rows.Int("kundentypID"));
    a.isChildOnly = static_cast<int32_t>(rows.Int("isChildOnly"));
    a.kundentagID = static_cast<int32_t>(rows.Int("kundentagID"));
    rows.TextInto("kundentagBemerkung", a.kundentagBemerkung);
}

namespace {

// A record's place in the database's name order (NULL first, then NOCASE, then byte order, then ID).
// NOCASE folds A to Z only and compares a text only up to a NUL byte, then by its whole length.
struct NameOrderKey {
    std::string folded;   // the name folded, cut at its first NUL byte
    size_t place = 0;     // the record's place as read
    bool isNull = false;
};

bool NameOrderLess(const NameOrderKey& a, const NameOrderKey& b) {
    if (a.isNull != b.isNull) return a.isNull;
    const AdresseData& x = gAdressList[a.place];
    const AdresseData& y = gAdressList[b.place];
    if (!a.isNull) {
        if (const int folded = a.folded.compare(b.folded)) return folded < 0;
        if (x.name.size() != y.name.size()) return x.name.size() < y.name.size();
        if (const int bytes = x.name.compare(y.name)) return bytes < 0;
    }
    return x.ID < y.ID;
}

void FoldName(const std::string& name, std::string& folded) {
    const size_t end = std::min(name.find('\0'), name.size());
    folded.assign(name, 0, end);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

enum class AdressRead { Done, Failed, NameNotText };

// Reads every row of the query into gAdressList, writing over the records of the last load, and the
// names' keys into keys when it is given.
AdressRead ReadAdressen(const char* sql, std::vector<NameOrderKey>* keys) {
    DbRows rows(gDB, sql);
    size_t count = 0;
    bool namesAreTexts = true;
    // Few types: each type's name is looked up once.
    std::unordered_map<int64_t, std::string> typeNames;
    while (rows.Next()) {
        // The records of the last load are written over, every field: their texts keep their memory.
        if (count == gAdressList.size()) gAdressList.emplace_back();
        AdresseData& a = gAdressList[count];
        // The type first: reading the value as text changes it.
        const bool nameIsNull = keys && rows.IsNull("name");
        if (keys && !nameIsNull && !rows.IsText("name")) namesAreTexts = false;
        ReadAdresseRow(rows, a);
        a.hidden = 0;
        a.sortRank = 0;
        auto typeName = typeNames.find(a.kundentypID);
        if (typeName == typeNames.end()) typeName = typeNames.emplace(a.kundentypID, TypeNameOf(a.kundentypID)).first;
        a.typeName = typeName->second;
        if (keys) {
            NameOrderKey& key = keys->emplace_back();
            key.place = count;
            key.isNull = nameIsNull;
            if (!nameIsNull) FoldName(a.name, key.folded);
        }
        ++count;
    }
    gAdressList.resize(count);
    if (rows.Failed()) {
        gAdressList.clear();
        DB_ShowError("Die Adress-Daten konnten nicht geladen werden!");
        return AdressRead::Failed;
    }
    return namesAreTexts ? AdressRead::Done : AdressRead::NameNotText;
}

}  // namespace

int LoadAdressen() {
    // The list is sized from a count before the read: growing it moves every record read so far.
    {
        DbRows count(gDB, "SELECT COUNT(*) AS n FROM Kunden;");
        if (count.Next()) gAdressList.reserve(static_cast<size_t>(std::max<int64_t>(0, count.Int("n"))));
    }
    // The rows are read in table order and put into the database's name order here, sorting the names
    // alone: the database would sort whole rows. A name that is a number or a blob, which only a
    // foreign file holds, leaves the order to the database.
    std::vector<NameOrderKey> keys;
    keys.reserve(gAdressList.capacity());
    AdressRead read = ReadAdressen("SELECT * FROM Kunden;", &keys);
    if (read == AdressRead::NameNotText) {
        keys.clear();
        read = ReadAdressen("SELECT * FROM Kunden ORDER BY name COLLATE NOCASE ASC, name ASC, ID ASC;", nullptr);
    }
    ++gAdressListLoads;
    if (read == AdressRead::Done && !keys.empty()) {
        std::sort(keys.begin(), keys.end(), NameOrderLess);
        std::vector<size_t> order(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) order[k] = keys[k].place;
        ArrangeAdressRecords(gAdressList, order);
    }
    if (read == AdressRead::Failed) return 0;
    LoadAdrLinks();
    return 0;
}

int LoadAdrLinks() {
    gAdrLinkList.clear();
    DbRows rows(gDB, "SELECT * FROM LinkTbl_AdrLink;");
    while (rows.Next())
        gAdrLinkList.push_back({rows.Int("parentAdrID"), rows.Int("childAdrID"), rows.Int("adrLinkID")});
    if (rows.Failed()) {
        gAdrLinkList.clear();
        DB_ShowError("Die Adressverlinkungen konnten nicht geladen werden!\r");
    }
    return 0;
}

namespace {

// The positions of gAdressList's records by ID. Building it reads every record (100,000 cache misses
// at size), so it is kept while the list keeps its storage, size and load. A record sorted or changed
// in place is caught by the check of each found record's ID; a list that holds an ID twice is
// searched record by record, so that the first of them is always the one found.
struct AddressIndex {
    const AdresseData* from = nullptr;
    size_t size = 0;
    uint64_t loads = 0;
    bool duplicates = false;
    // IDs are mostly dense: position + 1 by ID then (0 = none), a hash for sparse ones.
    std::vector<uint32_t> byID;
    std::unordered_map<int64_t, uint32_t> sparse;
};
AddressIndex gAddressIndex;

void BuildAddressIndex() {
    AddressIndex& index = gAddressIndex;
    index.from = gAdressList.data();
    index.size = gAdressList.size();
    index.loads = gAdressListLoads;
    index.duplicates = false;
    index.sparse.clear();
    const int64_t denseLimit = 4 * static_cast<int64_t>(gAdressList.size()) + 1024;
    index.byID.assign(gAdressList.size() + 1, 0);
    uint32_t position = 0;
    for (const AdresseData& a : gAdressList) {
        ++position;
        if (a.ID < 1) continue;
        if (a.ID >= static_cast<int64_t>(index.byID.size())) {
            if (a.ID > denseLimit) {
                index.byID.clear();
                break;
            }
            const int64_t grown = std::min(denseLimit, std::max(a.ID, 2 * static_cast<int64_t>(index.byID.size())));
            index.byID.resize(static_cast<size_t>(grown) + 1, 0);
        }
        if (index.byID[a.ID] != 0) index.duplicates = true;
        else index.byID[a.ID] = position;
    }
    if (!index.byID.empty()) return;
    index.duplicates = false;
    index.sparse.reserve(gAdressList.size());
    position = 0;
    for (const AdresseData& a : gAdressList)
        if (!index.sparse.emplace(a.ID, ++position).second) index.duplicates = true;
}

// The record of that ID by the index, checked; nullptr when the index names none or another record.
AdresseData* FindIndexed(int64_t adrID) {
    const AddressIndex& index = gAddressIndex;
    uint32_t position = 0;
    if (!index.byID.empty()) {
        if (adrID >= 0 && adrID < static_cast<int64_t>(index.byID.size())) position = index.byID[adrID];
    } else {
        const auto found = index.sparse.find(adrID);
        if (found != index.sparse.end()) position = found->second;
    }
    if (position == 0 || position > gAdressList.size()) return nullptr;
    AdresseData& a = gAdressList[position - 1];
    return a.ID == adrID ? &a : nullptr;
}

}  // namespace

AdresseData* FindAdresse(int64_t adrID) {
    const AddressIndex& index = gAddressIndex;
    if (index.from != gAdressList.data() || index.size != gAdressList.size() || index.loads != gAdressListLoads)
        BuildAddressIndex();
    if (!index.duplicates)
        if (AdresseData* found = FindIndexed(adrID)) return found;
    // Not in the index: absent, or moved or changed in place since it was made.
    for (AdresseData& address : gAdressList)
        if (address.ID == adrID) {
            if (!index.duplicates) BuildAddressIndex();
            return &address;
        }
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

