// The edit and import windows over a temporary archive. The address and project services are replaced by
// stand-ins whose texts name the ID (and mode) and whose choosers answer what the test set; branches,
// types and folders are real rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "archive_fixture.h"
#include "core/numbers/gadgets_archive_windows.h"
#include "core/numbers/windows.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "widgets/select_gadget.h"

// A select field: its value and the text it shows.
struct Field {
    int64_t value;
    std::string text;
    bool operator==(const Field&) const = default;
};
inline void PrintTo(const Field& field, std::ostream* os) { *os << field.value << " \"" << field.text << "\""; }

class DocumentWindowFixture : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        if (HasFatalFailure()) return;
        // Branches Verträge (1), 2024 (2, in 1), Alt (3, in 1); address folder 5 of address 10 and the global
        // 8; project folder 6 of project 20 and the global 9; types 3 and 4.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv_Sub (ID, bezeichnung, parentID) VALUES (1, 'Verträge', 0), "
                                   "(2, '2024', 1), (3, 'Alt', 1);"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Akten (ID, name, kundenID) VALUES (5, 'Verträge', 10), "
                                   "(8, 'Allgemein', 0);"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekt_Akten (ID, name, projID, kundenID) VALUES (6, 'Pläne', 20, 0), "
                                   "(9, 'Fotos', 0, 0);"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv_Types (ID, bezeichnung) VALUES (3, 'Vertrag'), "
                                   "(4, 'Angebot');"));
        LoadDokumentZweigList();
        LoadDokumentTypMap();
        sChoice = 0;
        sLoadedFolders.clear();
        gAddressesOps.GetAdresseText = [](int64_t id, int mode) {
            return "Adresse " + std::to_string(id) + " mode " + std::to_string(mode);
        };
        gAddressesOps.GetAdressAkteText = [](int64_t id) { return "Adress-Akte " + std::to_string(id); };
        gAddressesOps.GetProjektText = [](int64_t id, int) { return "Projekt " + std::to_string(id); };
        gAddressesOps.GetProjektAkteText = [](int64_t id, int) { return "Projekt-Akte " + std::to_string(id); };
        gAddressesOps.LoadProjektAkten = [](int64_t projID) { return sLoadedFolders.push_back(projID), 0; };
        gAddressesOps.ChooseAdresse = [](int64_t, int) { return sChoice; };
        gAddressesOps.ChooseProjekt = [](int64_t, int) { return sChoice; };
        gAddressesOps.ChooseAdressAkte = [](int64_t, int64_t, int) { return sChoice; };
        gAddressesOps.ChooseProjektAkte = [](int64_t, int64_t, int) { return sChoice; };
        gArchiveOps.ChooseDokumentZweig = [](int64_t) { return sChoice; };
    }
    void TearDown() override {
        gAddressesOps = kAddressesOperations;
        gArchiveOps = kArchiveOperations;
        ArchiveFixture::TearDown();
    }

    // The answer of the next chooser.
    static Step Choose(int gadget, int64_t choice) {
        return InAnyDokumentWindow([=] {
            sChoice = choice;
            PressFieldButton(gadget, gui::ET_LEFT_CLICK);
        });
    }
    static Step Clear(int gadget) { return InAnyDokumentWindow([=] { PressFieldButton(gadget, gui::ET_RIGHT_CLICK); }); }
    // The fields are 300 wide: their button begins at 270.
    static void PressFieldButton(int gadget, int type) { ClickCanvasAt(WIN_DOKUMENT_EDIT, gadget, 285, type); }
    static Step InAnyDokumentWindow(std::function<void()> action) {
        return [=] {
            if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_DOKUMENT_EDIT)) return false;
            action();
            return true;
        };
    }
    static Step Press(int gadget) { return InAnyDokumentWindow([=] { ClickGadget(WIN_DOKUMENT_EDIT, gadget); }); }
    static Step Check(std::function<void()> check) { return InAnyDokumentWindow(std::move(check)); }

    static Field FieldOf(int gadget) { return {SelectGadget_GetValue(gadget), SelectGadget_GetText(gadget)}; }

    static inline int64_t sChoice = 0;
    static inline std::vector<int64_t> sLoadedFolders;   // the projects whose folders were loaded
};

