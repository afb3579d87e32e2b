// The invoice panes of the address and project windows: a double click without a row makes a new
// invoice only with the full right of the window's module; on a row it opens that invoice.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "invoicing/invoicing.h"
#include "platform/gui/gui_gadgets.h"
#include "scripted_responder.h"
#include "users/rights.h"

// list holds one invoice row with invoiceID; doubleClick hands the pane its event; adrID/projID are
// the presets a new invoice must get. Leaves gInvoicingOps swapped: the fixture restores it.
inline void CheckNewInvoiceRights(int64_t module, int list, int64_t invoiceID, int64_t adrID, int64_t projID,
                                  const std::function<void()>& doubleClick) {
    static std::vector<std::string> calls;
    gInvoicingOps.EditRechnung = [](int64_t id, int64_t adr, int64_t proj) {
        calls.push_back(std::to_string(id) + "/" + std::to_string(adr) + "/" + std::to_string(proj));
        return 0;
    };
    const std::string opened = std::to_string(invoiceID) + "/0/0";
    const std::string created = "0/" + std::to_string(adrID) + "/" + std::to_string(projID);
    struct Case {
        const char* right;
        int row;
        const char* message;   // "" = none
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"-", -1, "dieses Modul zu nutzen", {}},
        {"r", -1, "um Einträg anzulegen", {}},
        {"x", -1, "", {created}},
        {"r", 0, "", {opened}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.right) + " row " + std::to_string(c.row));
        calls.clear();
        gNutzerID = 6;
        gNutzerRechte = SetRolleChar("", module, c.right);
        gui::SetGadgetState(list, c.row);
        ScriptedResponder responder;
        if (*c.message) responder.ExpectMessage("Fehlende Berechtigung", c.message, gui::ID_OK);
        doubleClick();
        EXPECT_EQ(calls, c.calls);
    }
}
