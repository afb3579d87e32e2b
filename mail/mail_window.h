// The separate mail window of one account: its list 444 of the cached mails, the toolbar 438 with the
// mail actions, the header canvas and the body view. No part of the program opens it; whoever does
// creates its gadgets, sets gMailWindow and the body view, and the main loop hands it its events
// (HandleMailWindowEvent, mail.h). Interface thread only.
#pragma once

#include <cstdint>
#include <string>

// The container of the body view, 0 = none.
extern int gMailWindowController;
// The gadget that shows the mail body (an HTML view), 0 = none.
extern int gMailWindowView;

// Loads the body and attachments of a cached mail from the server unless they are there, then shows
// the body. The gadget argument is not read. 0.
int MailWindow_ShowBody(int64_t accountID, int64_t uid, int gadget);
// The window's size handler. 0.
int MailWindow_Resize();
// Frees the body view. 1.
int MailWindow_CloseView();
// Places the body view in the preview container. 0.
int MailWindow_PlaceView();
// "E-Mail fehler": "Folgender Fehler ist während der Ausführung aufgetreten:\r" + text. 0.
int ShowMailError(const std::string& text);
