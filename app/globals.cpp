#include "app/globals.h"

int gCurrentPage = 0;
std::vector<PluginData> gPluginList;
