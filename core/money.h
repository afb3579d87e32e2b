// Money and size texts. Money is a signed 64-bit count of cents, written with a comma before two
// cent digits and no thousands separator ("1234,56"); sizes are written with a point and three
// decimals ("1.500 kB").
#pragma once

#include <cstdint>
#include <string>

// Reads a money text typed by the user; never fails, unreadable input gives 0. Blanks and a "€" at
// either end are ignored ("12,34 €" gives 1234). Only the third-last and second-last characters can
// be the decimal separator ("," or "."); points before it are thousands points.
int64_t ParseMoney(const std::string& text);
// The strict reading of an amount typed into a form: blanks and a "€" at either end, an optional "-",
// whole euros (thousands points allowed) and one or two cent digits after "," or "."; "" is 0.
// False for anything else ("zwölf", "1,2,3", "12,345") and for more than 15 euro digits.
bool ParseMoneyChecked(const std::string& text, int64_t& cents);
// 12345 -> "123,45", 5 -> "0,05", -1200 -> "-12,00".
std::string FormatMoney(int64_t cents);
// The same appended to text, for texts that keep their memory.
void AppendMoney(std::string& text, int64_t cents);
// The one VAT rule of every list, row, footer and report: VAT = net × rate ÷ 100 in whole cents,
// halves rounded away from zero; a rate below 1 gives no VAT. Gross = net + VAT.
int64_t VatFromNet(int64_t netCents, int64_t ratePercent);
int64_t GrossFromNet(int64_t netCents, int64_t ratePercent);
// Shows the gross of the net-price gadget's amount and the VAT gadget's rate in the target gadget
// as "123,45 €"; "" for an empty net text, "0,00 €" for a net of 0.
void UpdateBruttoField(int netGadget, int vatGadget, int targetGadget);
// "1023 B", "1.500 kB", "1.000 MB", "5.000 GB": the quotient with three decimals, rounded.
std::string FormatByteSize(int64_t bytes);
