// The one-button error box of a start-up that cannot go on, and the request
// that ends the main loop from anywhere.
#pragma once

#include <string>

// A modal error box with one "OK" button (the default for Return). When
// KSPLAYER_NO_DIALOGS is set to anything but "" or "0", or no box can be
// shown, title and text go to standard error instead, so that unattended
// runs (tests, scripts) never wait for a click.
void ShowMessageBox(const std::string& title, const std::string& text);

// Posts a quit event; the main loop ends the run when it takes it.
void TerminateApplication();
