// The placeholders of a letter's invoice table: the data cells from one position, the footer from the
// invoice. Each value goes in once; a value that looks like a placeholder stays as it is.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/money.h"
#include "invoicing/invoicing.h"

namespace {

using Values = std::vector<std::pair<const char*, std::string>>;

// One pass over the text: every placeholder found is replaced by its value, everything else is copied.
std::string FillIn(const std::string& text, const Values& values) {
    std::string result;
    result.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find("{{", at);
        if (open == std::string::npos) break;
        result.append(text, at, open - at);
        at = open;
        bool replaced = false;
        for (const auto& [placeholder, value] : values) {
            const std::string_view name(placeholder);
            if (text.compare(open, name.size(), name) == 0) {
                result += value;
                at = open + name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            result += "{{";
            at = open + 2;
        }
    }
    result.append(text, at, std::string::npos);
    return result;
}

// The number with exactly that many decimals and a point, whatever the locale says.
std::string Decimals(double value, int places) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

std::string ReplaceRechnungPlatzhalter(const std::string& text, const RechnungData* rechnung) {
    if (rechnung == nullptr || text.find("{{Rechn.") == std::string::npos) return text;
    const RechnungData& r = *rechnung;
    return FillIn(text, {{"{{Rechn.renr}}", r.renr},
                         {"{{Rechn.Datum}}", r.datumText},
                         {"{{Rechn.GPNetto}}", FormatMoney(r.netto_cent)},
                         {"{{Rechn.MwSt}}", std::to_string(r.mwst)},
                         {"{{Rechn.GPMwSt}}", FormatMoney(VatFromNet(r.netto_cent, r.mwst))},
                         {"{{Rechn.GPBrutto}}", FormatMoney(GrossFromNet(r.netto_cent, r.mwst))}});
}

std::string ReplaceRechnungPosPlatzhalter(const std::string& text, const RechnungPosData* position) {
    if (position == nullptr || text.find("{{Rechn.Pos.") == std::string::npos) return text;
    const RechnungPosData& p = *position;
    // Unit price: the line over the quantity, cut to whole cents.
    int64_t unit = 0;
    if (p.menge != 0) {
        const double quotient = std::trunc(static_cast<double>(p.netto_cent) / p.menge);
        if (std::isfinite(quotient) && std::fabs(quotient) < 9e15) unit = static_cast<int64_t>(quotient);
    }
    return FillIn(text, {{"{{Rechn.Pos.Pos}}", std::to_string(p.posNr)},
                         {"{{Rechn.Pos.Bezeichnung}}", p.bezeichnung},
                         {"{{Rechn.Pos.Menge}}", std::to_string(static_cast<int64_t>(std::nearbyint(p.menge)))},
                         {"{{Rechn.Pos.Menge1}}", Decimals(p.menge, 1)},
                         {"{{Rechn.Pos.Menge2}}", Decimals(p.menge, 2)},
                         {"{{Rechn.Pos.Menge3}}", Decimals(p.menge, 3)},
                         {"{{Rechn.Pos.Netto}}", FormatMoney(p.netto_cent)},
                         {"{{Rechn.Pos.MwSt}}", std::to_string(p.mwst)},
                         {"{{Rechn.Pos.MwSt2}}", FormatMoney(VatFromNet(p.netto_cent, p.mwst))},
                         {"{{Rechn.Pos.Brutto}}", FormatMoney(GrossFromNet(p.netto_cent, p.mwst))},
                         {"{{Rechn.Pos.EPNetto}}", FormatMoney(unit)},
                         {"{{Rechn.Pos.EPBrutto}}", FormatMoney(GrossFromNet(unit, p.mwst))}});
}
