/*
 * Checks the conversion between amounts in whole cents and their text, the gross computed from net
 * and VAT rate, and the wording of byte sizes. Nearly all of it runs over tables of inputs and
 * expected results, and a failure prints the input concerned. Two readings of amounts are covered:
 * a lenient one that makes something of every text, and a checked one that reports whether the
 * text is an amount. The test of the gross field needs real gadgets and opens an invisible window
 * for them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/money.h"
#include "platform/gui/gui.h"

TEST(Money, ParseMoney) {
    struct Case {
        const char* text;
        int64_t cents;
    };
    // The place of the last separator decides. Points that are not decimal are deleted, so "1.200"
    // is 1200 whole units. A comma at any other place ends the number instead: "12,345" keeps 12
    // and gives 1200 cents.
    const Case cases[] = {
        {"12,34", 1234},
        {"12.34", 1234},          // a point at the third-last place is a decimal point
        {"12,5", 1250},           // one cent digit is padded
        {"1.024,00", 102400},     // thousands point deleted
        {"1.200", 120000},        // fourth-last: a thousands point
        {"1,234", 100},           // no separator at the two places
        {"12,345", 1200},
        {"-3,5", -350},
        {" 7 ", 700},
        {"0,00", 0},
        {"0", 0},
        {"", 0},
        {"abc", 0},
        {"12,34 €", 1234},        // blanks and the currency sign around the amount are ignored
        {"12,34€", 1234},
        {"€ 12,34", 1234},
        {"-12,34 €", -1234},
        {" - 5,00 ", -500},
        {"12,34\xC2\xA0€", 1234},  // no-break space, as formatted amounts carry it
        {"\t1.024,5\t", 102450},
        {"1234567890123,45", 123456789012345},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseMoney(c.text), c.cents) << '"' << c.text << '"';
}

TEST(Money, FormatMoneyAndBack) {
    struct Case {
        int64_t cents;
        const char* text;
    };
    // Two cases need care with the sign. -5 / 100 is 0 in integers, so the minus of "-0,05" cannot
    // come from the whole part. The smallest int64_t has no positive counterpart, so it cannot
    // simply be negated.
    const Case cases[] = {
        {0, "0,00"}, {5, "0,05"}, {50, "0,50"}, {99, "0,99"}, {100, "1,00"}, {-5, "-0,05"},
        {-1200, "-12,00"}, {12345, "123,45"},
        {std::numeric_limits<int64_t>::min(), "-92233720368547758,08"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatMoney(c.cents), c.text) << c.cents;
        std::string appended = "Netto: ";
        AppendMoney(appended, c.cents);
        EXPECT_EQ(appended, std::string("Netto: ") + c.text) << c.cents;
    }
    // 37 shares no factor with 100, so the steps pass through all 100 cent endings on either side
    // of zero.
    for (int64_t cents = -100000; cents <= 100000; cents += 37)
        ASSERT_EQ(ParseMoney(FormatMoney(cents) + " €"), cents) << cents;
}

TEST(Money, GrossRoundsTheVatToWholeCentsHalvesAwayFromZero) {
    struct Case {
        int64_t net, rate, gross;
    };
    // The VAT share is rounded, then added: 1001 at 19 gives 190.19, so 190 and 1191. A negative
    // rate adds nothing. 100 at 29 would lose a cent if computed as 100 * 0.29 in doubles and cut
    // off, as that is just below 29.
    const Case cases[] = {
        {1001, 19, 1191},      // share 190.19 -> 190
        {-1001, 19, -1191},
        {1001, 0, 1001},
        {1001, -7, 1001},
        {999, 7, 1069},        // 69.93 -> 70
        {10000, 19, 11900},
        {333, 19, 396},        // 63.27 -> 63
        {-333, 19, -396},
        {1005, 19, 1196},      // 190.95 -> 191, as a letter's footer shows it
        {1250, 19, 1488},      // 237.5 -> 238: halves away from zero
        {-1250, 19, -1488},
        {500, 0, 500},
        {100, 29, 129},        // no floating-point loss
        {100000000000, 19, 119000000000},
        {INT64_MAX - 10, 100, INT64_MAX},   // saturates instead of wrapping
    };
    for (const Case& c : cases) EXPECT_EQ(GrossFromNet(c.net, c.rate), c.gross) << c.net << " at " << c.rate;
}

TEST(Money, UpdateBruttoFieldShowsTheGross) {
    const int window = gui::OpenWindow(gui::ANY, 0, 0, 300, 100, "Brutto", gui::WF_INVISIBLE);
    ASSERT_NE(window, 0);
    const int net = gui::StringGadget(gui::ANY, 0, 0, 80, 20, "");
    const int vat = gui::StringGadget(gui::ANY, 90, 0, 80, 20, "");
    const int target = gui::StringGadget(gui::ANY, 180, 0, 80, 20, "alt");
    struct Case {
        const char* net;
        const char* vat;
        const char* shown;
    };
    // A rate that is empty or no number counts as 0 and shows the net amount. A blank net amount
    // empties the field, whereas "0" is an amount and shows as one.
    const Case cases[] = {
        {"10,01", "19", "11,91 €"},
        {"10,01", "0", "10,01 €"},
        {"10,01", "", "10,01 €"},
        {"10,01", "abc", "10,01 €"},
        {"-10,01", "19", "-11,91 €"},
        {"10,01", " 19,5 ", "11,91 €"},   // the rate reads its whole part
        {"0", "19", "0,00 €"},
        {"  ", "19", ""},
        {"", "19", ""},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that an expected empty text proves the field was cleared and
        // not just left alone.
        gui::SetGadgetText(target, "alt");
        gui::SetGadgetText(net, c.net);
        gui::SetGadgetText(vat, c.vat);
        UpdateBruttoField(net, vat, target);
        EXPECT_EQ(gui::GetGadgetText(target), c.shown) << c.net << " / " << c.vat;
    }
    gui::CloseWindow(window);
}

TEST(Money, FormatByteSize) {
    struct Case {
        int64_t bytes;
        const char* text;
    };
    // The unit follows from the byte count before rounding. 1073741823 is one byte short of a GB,
    // so it stays in MB and rounds up to 1024.000. GB is the largest unit, and negative counts
    // stay in bytes.
    const Case cases[] = {
        {0, "0 B"},
        {-5, "-5 B"},
        {1023, "1023 B"},
        {1024, "1.000 kB"},
        {1536, "1.500 kB"},
        {1048575, "1023.999 kB"},
        {1048576, "1.000 MB"},
        {1073741823, "1024.000 MB"},
        {1073741824, "1.000 GB"},
        {5368709120, "5.000 GB"},
        {1099511627776, "1024.000 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

TEST(Money, TheCheckedReadingRefusesWhatIsNoAmount) {
    struct Case {
        const char* text;
        bool ok;
        int64_t cents;
    };
    // "12,345" is refused here, while ParseMoney reads 12 from it. An empty text still passes as
    // 0. The 16-digit number is refused although its cents would fit into int64_t.
    const Case cases[] = {
        {"12,50", true, 1250}, {" 12.5 €", true, 1250}, {"-3,33", true, -333}, {"1.234,56", true, 123456},
        {"1.234", true, 123400}, {"0", true, 0}, {"", true, 0}, {"7", true, 700},
        {"zwölf", false, 0}, {"12,345", false, 0}, {"1,2,3", false, 0}, {"12a", false, 0}, {"--1", false, 0},
        {"1234567890123456", false, 0},
    };
    for (const Case& c : cases) {
        // A value no case expects, so an accepted text must really have written its result, even
        // when that is 0.
        int64_t cents = -99;
        EXPECT_EQ(ParseMoneyChecked(c.text, cents), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(cents, c.cents) << c.text;
        }
    }
}
