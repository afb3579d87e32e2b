// Start-up wiring of the letters: the sample data of the core gets what it needs of the address list,
// the archive and the reload, and the Word layer keeps its folders in the program's temporary folder.
#pragma once

void InstallSampleDataHooks();
// Call once gTempDir is set.
void UseProgramTempFolderForWord();
