/*
 * Keeps a map from names to functions: registration fills it and a lookup gives the function or
 * nullptr. The map's comparison folds letter case, so two spellings that differ only in case share
 * one entry.
 */
#include "app/named_procedures.h"

#include <algorithm>

#include "app/named_actions.h"

std::map<std::string, NamedProcedure, CaseInsensitiveLess> gNamedProcedures;

namespace {
// Folds only A to Z, so 'A' (65) becomes 97, while umlaut bytes stay as they are and must match
// exactly.
unsigned char AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }
}  // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return AsciiLower((unsigned char)x) < AsciiLower((unsigned char)y);
    });
}

void RegisterNamedProcedure(const std::string& name, NamedProcedure procedure) {
    // A name registered twice keeps the later procedure.
    gNamedProcedures[name] = procedure;
}

NamedProcedure FindNamedProcedure(const std::string& name) {
    auto it = gNamedProcedures.find(name);
    return it == gNamedProcedures.end() ? nullptr : it->second;
}

void RegisterProgramProcedures() {
    RegisterNamedProcedure("RunTime_Swtich2Calendar()", RunTime_Swtich2Calendar);
    RegisterNamedProcedure("RunTime_IMAP_DASHBOARD_Clicked()", RunTime_IMAP_DASHBOARD_Clicked);
    RegisterNamedProcedure("RunTime_Swtich2Rechnung()", RunTime_Swtich2Rechnung);
    RegisterNamedProcedure("RunTime_Switch2Tasks()", RunTime_Switch2Tasks);
}
