// The Word layer keeps its folders in the program's temporary folder.
#pragma once

// Call once gTempDir is set.
void UseProgramTempFolderForWord();
