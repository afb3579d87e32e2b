#include "app/globals.h"

int64_t gRowColors[2] = {};
std::string gMonthNames[13];
int gCurrentPage = 0;
std::vector<PluginData> gPluginList;
