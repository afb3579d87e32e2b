// The plug-in pages of the module bar: the host builds a plug-in's page from the description its
// library gives (records "name;kind;x;y;width;height;flags;text;title width;spare;{columns}" joined
// by "|"), tells the library each gadget's number and releases the libraries at shutdown. Nothing
// loads plug-ins; a loader would fill gPluginList before the main window is built.
#pragma once

#include <string>
#include <vector>

#include "app/globals.h"

// The gadget records of a page description, in order; empty records are skipped.
std::vector<PluginGadgetData> ParsePluginDescription(const std::string& description);
// Builds the plug-in's gadgets into the current gadget list (its page container), then calls its
// setGadget once per record in record order. Returns 0.
int BuildPluginPage(PluginData& plugin);
// Asks the library for the page description of a page of that size; "" without one.
std::string PluginPageDescription(const PluginData& plugin, int width, int height);
// Releases the library of every plug-in that has one (shutdown). Returns 0.
int ClosePluginLibraries();
