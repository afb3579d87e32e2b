/*
 * Reads the current Word configuration first, so that only tempRoot changes.
 */
#include "app/word_setup.h"

#include "core/settings.h"
#include "platform/word/word.h"

void UseProgramTempFolderForWord() {
    word::Config config = word::GetConfig();
    config.tempRoot = gTempDir;
    word::SetConfig(config);
}
