/*
 * Holds the single definitions of state the whole program shares.
 */
#include "app/globals.h"

std::string gMonthNames[13];
int gCurrentPage = 0;
std::vector<PluginData> gPluginList;
