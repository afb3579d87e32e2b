// The edit and import windows over a temporary archive with real addresses, projects, folders, branches
// and types; the choosers are the real ones, driven by steps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "addresses/address_folders.h"
#include "addresses/project_folders.h"
#include "archive_fixture.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_address_choosers.h"
#include "core/numbers/gadgets_address_panes.h"
#include "core/numbers/gadgets_archive_branches.h"
#include "core/numbers/gadgets_archive_windows.h"
#include "core/numbers/gadgets_project_panes.h"
#include "core/numbers/gadgets_projects.h"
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
        // Addresses 10 and 12, projects 20 and 21.
        AddAddress(10, "Herr", "Tom", "Berger");
        AddAddress(12, "", "", "Huber GmbH");
        AddProject(20, "Umbau Nord");
        AddProject(21, "Anbau West");
        LoadAdressAkten();
    }

    // The field's button, then in the chooser that opens: the row of that record and "Übernehmen".
    static Step Choose(int gadget, int64_t choice) {
        return InChooserOf(gadget, [choice](const Chooser& c) {
            SelectItemByData(c.list, choice);
            ClickGadget(c.window, c.take);
        });
    }
    static Step Cancel(int gadget) {
        return InChooserOf(gadget, [](const Chooser& c) { ClickGadget(c.window, c.cancel); });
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

    // The project folders loaded for the project field.
    static std::vector<int64_t> LoadedFolders() {
        std::vector<int64_t> ids;
        for (const ProjektAkteData& folder : gProjektAkten) ids.push_back(folder.ID);
        return ids;
    }

private:
    struct Chooser {
        int window, list, take, cancel;
    };
    static Chooser ChooserOf(int gadget) {
        switch (gadget) {
        case GAD_DOKUMENT_ADRESSE:
            return {WIN_ADRESSE_CHOOSER, GAD_ADRESSE_CHOOSER_LIST, GAD_ADRESSE_CHOOSER_UEBERNEHMEN,
                    GAD_ADRESSE_CHOOSER_ABBRECHEN};
        case GAD_DOKUMENT_ADRESS_AKTE:
            return {WIN_ADRESSE_CHOOSER, GAD_ADRESS_AKTE_CHOOSER_LIST, GAD_ADRESS_AKTE_CHOOSER_UEBERNEHMEN,
                    GAD_ADRESS_AKTE_CHOOSER_ABBRECHEN};
        case GAD_DOKUMENT_PROJEKT:
            return {WIN_PROJEKT_CHOOSER, GAD_PROJEKT_CHOOSER_LIST, GAD_PROJEKT_CHOOSER_OK, GAD_PROJEKT_CHOOSER_CANCEL};
        case GAD_DOKUMENT_PROJEKT_AKTE:
            return {WIN_PROJEKT_AKTE_CHOOSER, GAD_PROJEKT_AKTE_CHOOSER_LIST, GAD_PROJEKT_AKTE_CHOOSER_OK,
                    GAD_PROJEKT_AKTE_CHOOSER_CANCEL};
        default:
            return {WIN_DOKUMENT_ZWEIG_CHOOSER, GAD_ZWEIG_CHOOSER_LIST, GAD_ZWEIG_CHOOSER_OK, GAD_ZWEIG_CHOOSER_CANCEL};
        }
    }
    // One step that presses the field's button in the window and then acts in the chooser on top of it.
    static Step InChooserOf(int gadget, std::function<void(const Chooser&)> action) {
        auto pressed = std::make_shared<bool>(false);
        return [=] {
            if (!*pressed) {
                if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_DOKUMENT_EDIT)) return false;
                PressFieldButton(gadget, gui::ET_LEFT_CLICK);
                *pressed = true;
                return false;
            }
            const Chooser chooser = ChooserOf(gadget);
            if (gui::ModalLoopDepth() != 2 || !gui::IsWindow(chooser.window)) return false;
            action(chooser);
            return true;
        };
    }
};

