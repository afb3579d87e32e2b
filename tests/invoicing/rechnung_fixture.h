// An invoicing database with goods G and H (10,00 €, 10 in stock), the invoice counter "R-%Z%" at 7
// with three digits and the invoice RE-5, for the tests of the invoice window, save and delete.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/gadgets_rechnung.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "invoicing/invoicing.h"
#include "invoicing/waren.h"
#include "invoicing_fixture.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"

// Gadget input as the window system delivers it: the text, then the change event.
inline void Type(int window, int gadget, const std::string& text) {
    gui::SetGadgetText(gadget, text);
    gui::PostEvent(gui::EVENT_GADGET, window, gadget, gui::ET_CHANGE);
}
inline void PickWare(int item) {
    gui::SetGadgetState(GAD_RECHNUNG_POS_WARE, item);
    gui::PostEvent(gui::EVENT_GADGET, WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_WARE, gui::ET_CHANGE);
}
// Double click on the positions list with that row selected (-1: none).
inline void OpenPosition(int row) {
    gui::SetGadgetState(GAD_RECHNUNG_POS_LIST, row);
    ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_POS_LIST, gui::ET_LEFT_DOUBLE_CLICK);
}
inline Step InInvoice(const std::string& title, std::function<void()> action) {
    return InWindow(WIN_RECHNUNG, title, 1, std::move(action));
}
inline Step InPosition(std::function<void()> action) {
    return InWindow(WIN_RECHNUNG_POS, "Rechnungs-Position", 2, std::move(action));
}
inline void CloseAll() {
    if (gui::IsWindow(WIN_RECHNUNG_POS)) CloseBox(WIN_RECHNUNG_POS);
    CloseBox(WIN_RECHNUNG);
}

// Adds a position through the dialog: goods item (or -1 for the free text), quantity, "Übernehmen".
inline std::vector<Step> AddPositionSteps(int wareItem, const std::string& menge, const std::string& freeText = "") {
    return {[] {
                if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_RECHNUNG)) return false;
                OpenPosition(-1);
                return true;
            },
            InPosition([=] {
                if (wareItem >= 0)
                    PickWare(wareItem);
                else
                    gui::SetGadgetText(GAD_RECHNUNG_POS_WARE, freeText);
            }),
            InPosition([=] { Type(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_MENGE, menge); }),
            InPosition([] { ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_OK); })};
}

inline std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class RechnungDatabase : public InvoicingDatabase {
protected:
    void SetUp() override {
        InvoicingDatabase::SetUp();
        if (HasFatalFailure()) return;
        savedArchiv_ = gArchivPfad;
        gArchivPfad = dir_ + "/Archiv/";
        gWareList.clear();
        gRechnungPosList.clear();
        AddWare(1, "G", 10);
        AddWare(2, "H", 10);
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Counter_data VALUES (1, 'Rechnungen', 'R-%Z%', 7, 3, 1);"));
        AddInvoice(5, "RE-5", 20270301);
        LoadWareList();
        LoadRechnungList();
    }
    void TearDown() override {
        gRechnungPosList.clear();
        gWareList.clear();
        gArchivPfad = savedArchiv_;
        InvoicingDatabase::TearDown();
    }
    void AddWare(int64_t id, const std::string& name, int64_t stock, int64_t net = 1000) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Waren VALUES (?, ?, ?, 19, ?, '', 0);", {id, name, net, stock}));
    }
    void AddPos(int64_t reID, int64_t warenID, double menge, int64_t net = 1000, const std::string& text = "G") {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Rechnung_Pos (reID, warenID, bezeichnung, menge, netto_cent, mwst) "
                                   "VALUES (?, ?, ?, ?, ?, 19);",
                              {reID, warenID, text, menge, net}));
    }
    // The first column of the first row as text; "-" without a row.
    std::string Value(const std::string& sql, const DbParams& params = {}) {
        std::string value = "-";
        EXPECT_TRUE(DB_Query(gDB, sql, params)) << DB_ErrorText();
        if (DB_NextRow(gDB)) value = DB_GetText(gDB, 0);
        DB_Finish(gDB);
        return value;
    }
    std::string Stock(int64_t wareID) { return Value("SELECT menge FROM Waren WHERE ID=?;", {wareID}); }

    std::string savedArchiv_;
};
