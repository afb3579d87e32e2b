// The questions after a watched program has ended: whether the edited document becomes a PDF with the
// same assignments, and what happens with the new PDF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_operations.h"
#include "widgets/msg_box.h"

// Timer 4 of the main loop is ProcessWatch_OnFinished() (app_operations.h): it asks about every waiting
// finding, oldest first, and returns how many.
// The question after editing one document ("Bearbeitung abgeschlossen").
void ProcessWatch_OnFinished(int64_t archivID, const std::string& file);
// The choice of a further action for the new PDF ("Weitere Aktion ausführen?").
void ProcessWatch_AskNextAction(int64_t archivID);
// The buttons of that choice; "Per E-Mail versenden" only while a mail account is usable.
std::vector<MsgBoxButtonData> ProcessWatch_NextActionButtons();
