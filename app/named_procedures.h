// Procedures that other parts find by their name, such as the click actions of dashboard tiles.
// The key is the whole name with its "()", compared without regard to letter case. The entry fills
// the registry once before anything else; afterwards it is only read, from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

using NamedProcedure = void (*)(int64_t extra);

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

extern std::map<std::string, NamedProcedure, CaseInsensitiveLess> gNamedProcedures;

void RegisterNamedProcedure(const std::string& name, NamedProcedure procedure);
// nullptr when no procedure is registered under the name.
NamedProcedure FindNamedProcedure(const std::string& name);
// Registers the program's four named actions (named_actions.h).
void RegisterProgramProcedures();
