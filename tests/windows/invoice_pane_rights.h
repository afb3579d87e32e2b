// The invoice panes of the address and project windows: a double click without a row makes a new
// invoice only with the full right of the window's module; on a row it opens that invoice.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/gadgets_rechnung.h"
#include "core/numbers/windows.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

// list holds one row for the invoice invoiceID, which this stores as "R-<invoiceID>" of adrID and
// projID; doubleClick hands the pane its event; adrID/projID are also the presets a new invoice must
// get. Every invoice window the pane opens is noted as "title/address/project" and cancelled.
inline void CheckNewInvoiceRights(int64_t module, int list, int64_t invoiceID, int64_t adrID, int64_t projID,
                                  const std::function<void()>& doubleClick) {
    ASSERT_TRUE(DB_Update(gDB,
                          "INSERT INTO Rechnungen (ID, renr, re_datum, adrID, netto_cent, mwst, positionen, projID, "
                          "status, archivID, kst) VALUES (?, ?, 20250201, ?, 10000, 19, 0, ?, 0, 0, '');",
                          {invoiceID, "R-" + std::to_string(invoiceID), adrID, projID}))
        << DB_ErrorText();
    const std::string presets = "/" + std::to_string(adrID) + "/" + std::to_string(projID);
    const std::string opened = "Rechnung: R-" + std::to_string(invoiceID) + presets;
    const std::string created = "Neue Rechnung" + presets;
    struct Case {
        const char* right;
        int row;
        const char* message;   // "" = none
        std::vector<std::string> windows;
    };
    const std::vector<Case> cases = {
        {"-", -1, "dieses Modul zu nutzen", {}},
        {"r", -1, "um Einträg anzulegen", {}},
        {"x", -1, "", {created}},
        {"r", 0, "", {opened}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.right) + " row " + std::to_string(c.row));
        std::vector<std::string> windows;
        gNutzerID = 6;
        gNutzerRechte = SetRolleChar(SetRolleChar("", RECHT_RECHNUNGEN, "x"), module, c.right);
        gui::SetGadgetState(list, c.row);
        ScriptedResponder responder;
        if (*c.message) responder.ExpectMessage("Fehlende Berechtigung", c.message, gui::ID_OK);
        const Step noteAndCancel = [&windows] {
            if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_RECHNUNG)) return false;
            windows.push_back(gui::GetWindowTitle(WIN_RECHNUNG) + "/" +
                              std::to_string(SelectGadget_GetValue(GAD_RECHNUNG_ADRESSE)) + "/" +
                              std::to_string(SelectGadget_GetValue(GAD_RECHNUNG_PROJEKT)));
            ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_CANCEL);
            return true;
        };
        DriveModalSteps(doubleClick, c.windows.empty() ? std::vector<Step>{} : std::vector<Step>{noteAndCancel},
                        [] { CloseBox(WIN_RECHNUNG); });
        EXPECT_EQ(windows, c.windows);
    }
}
