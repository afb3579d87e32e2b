// The plug-in pages of the module bar and their libraries.
#pragma once

// Releases the library of every plug-in that has one (shutdown). Filled in when the plug-in host lands.
inline int ClosePluginLibraries() { return 0; }
