// A mail tile's quiet synchronisation under way: the tiles of the account list registered and the named
// one shown, the program clock moved on past its start delay until the run has begun as the test needs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "activities/dashboard.h"
#include "gui_wait.h"
#include "mail/mail.h"
#include "platform/clock/clock.h"

// A server's mails in three fetch batches, each parsed in a worker of its own.
constexpr int64_t kMailsOfThreeBatches = 250;
inline const char* const kSmallMail = "From: post@example.org\r\nSubject: Massenpost\r\n\r\nHallo\r\n";

// The tile, nullptr (with the test failed) when it has no worker or the run did not begin within the
// bound. The clock stays manual: the caller sets it real again.
inline DashboardItemData* StartMailTile(const std::string& name, const std::string& what, const std::function<bool()>& begun) {
    clk::SetManual(0, clk::MakeDate(2026, 3, 2, 9, 0));
    RegisterMailTiles([](int64_t) {});
    DashboardItemData* tile = nullptr;
    for (DashboardItemData& item : gDashboardItems)
        if (item.name == name) tile = &item;
    EXPECT_TRUE(tile && tile->thread) << name;
    if (!tile || !tile->thread) return nullptr;
    tile->thread->shown = true;
    // However soon its worker begins to wait.
    const bool started = WaitUntilPolling(what, [&] {
        if (begun()) return true;
        clk::Advance(5000);
        return false;
    });
    return started ? tile : nullptr;
}
