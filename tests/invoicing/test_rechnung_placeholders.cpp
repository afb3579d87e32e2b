// The placeholders of a letter's invoice table: position cells and footer cells.
#include <gtest/gtest.h>

#include <string>

#include "invoicing/invoicing.h"

namespace {

// Checks how the placeholders of an invoice letter are replaced with the values of one position or
// of one invoice. This helper builds a position from its line net in cents, its rate and its
// quantity, and the tests pass it by pointer to the replacing function. No database is involved,
// so the expected texts follow from the record's fields alone.
RechnungPosData Position(int64_t netto, int64_t rate, double menge, const std::string& text = "Kabel") {
    RechnungPosData p;
    p.posNr = 1;
    p.bezeichnung = text;
    p.menge = menge;
    p.netto_cent = netto;
    p.mwst = rate;
    return p;
}

// The expected texts below list their values in this order, separated by the same bars.
const std::string kAllPos =
    "{{Rechn.Pos.Pos}}|{{Rechn.Pos.Bezeichnung}}|{{Rechn.Pos.Menge}}|{{Rechn.Pos.Menge1}}|{{Rechn.Pos.Menge2}}|"
    "{{Rechn.Pos.Menge3}}|{{Rechn.Pos.Netto}}|{{Rechn.Pos.MwSt}}|{{Rechn.Pos.MwSt2}}|{{Rechn.Pos.Brutto}}|"
    "{{Rechn.Pos.EPNetto}}|{{Rechn.Pos.EPBrutto}}";

TEST(RechnungPlatzhalter, PositionCellsTakeTheOneVatRule) {
    // The net is that of the whole line: 25,00 for 2.5 units gives 10,00 each, and 29,75 gross
    // gives 11,90. Without decimals, halves go to the even number, so 2.5 becomes 2 and 3.5
    // becomes 4. A quantity of 0 yields unit prices of 0,00 instead of a division by zero.
    struct Case {
        int64_t netto;
        int64_t rate;
        double menge;
        const char* expected;
    } cases[] = {
        {1005, 19, 1, "1|Kabel|1|1.0|1.00|1.000|10,05|19|1,91|11,96|10,05|11,96"},
        {2500, 19, 2.5, "1|Kabel|2|2.5|2.50|2.500|25,00|19|4,75|29,75|10,00|11,90"},
        {-1005, 19, 1, "1|Kabel|1|1.0|1.00|1.000|-10,05|19|-1,91|-11,96|-10,05|-11,96"},
        {1005, 0, 3.5, "1|Kabel|4|3.5|3.50|3.500|10,05|0|0,00|10,05|2,87|2,87"},
        {1005, 19, 0, "1|Kabel|0|0.0|0.00|0.000|10,05|19|1,91|11,96|0,00|0,00"},
    };
    for (const Case& c : cases) {
        const RechnungPosData p = Position(c.netto, c.rate, c.menge);
        EXPECT_EQ(ReplaceRechnungPosPlatzhalter(kAllPos, &p), c.expected) << c.netto << " " << c.menge;
    }
}

TEST(RechnungPlatzhalter, ValuesGoInOnceAndOnlyExactNamesCount) {
    // The name itself contains placeholders, which have to survive as plain text: inserted values
    // are not searched again.
    const RechnungPosData p = Position(1250, 19, 2, "{{Rechn.Pos.Netto}} {{Rechn.Pos.Pos}}");
    EXPECT_EQ(ReplaceRechnungPosPlatzhalter("{{Rechn.Pos.Bezeichnung}}: {{Rechn.Pos.Netto}}/{{Rechn.Pos.Netto}}", &p),
              "{{Rechn.Pos.Netto}} {{Rechn.Pos.Pos}}: 12,50/12,50");
    // Other case, an unknown name and an unclosed brace pair are all left as they stand.
    EXPECT_EQ(ReplaceRechnungPosPlatzhalter("{{rechn.pos.netto}} {{Rechn.Pos.Unbekannt}} {{", &p),
              "{{rechn.pos.netto}} {{Rechn.Pos.Unbekannt}} {{");
    EXPECT_EQ(ReplaceRechnungPosPlatzhalter("{{Rechn.Pos.Netto}}", nullptr), "{{Rechn.Pos.Netto}}");

    RechnungData r;
    r.renr = "RE-{{Rechn.Datum}}";
    r.datumText = "03.05.2021";
    r.netto_cent = 1005;
    r.mwst = 19;
    EXPECT_EQ(ReplaceRechnungPlatzhalter("{{Rechn.renr}} {{Rechn.Datum}} {{Rechn.GPNetto}} {{Rechn.MwSt}} "
                                         "{{Rechn.GPMwSt}} {{Rechn.GPBrutto}}",
                                         &r),
              "RE-{{Rechn.Datum}} 03.05.2021 10,05 19 1,91 11,96");
    EXPECT_EQ(ReplaceRechnungPlatzhalter("{{rechn.renr}}", &r), "{{rechn.renr}}");
    EXPECT_EQ(ReplaceRechnungPlatzhalter("{{Rechn.renr}}", nullptr), "{{Rechn.renr}}");
    r.netto_cent = 50;
    // 19 % of 50 cents is 9.5, rounded up to 10.
    EXPECT_EQ(ReplaceRechnungPlatzhalter("{{Rechn.GPMwSt}}/{{Rechn.GPBrutto}}", &r), "0,10/0,60");
}

}  // namespace
