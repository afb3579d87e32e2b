// The check for a newer program version after start: the main loop starts CheckForUpdate as a thread
// on timer 1 and calls OfferUpdate on timer 2, ten seconds later. The version file lies on the server
// named by the setting "UpdateServer"; without one nothing is asked.
#pragma once

#include <string>

#include "core/core.h"   // CheckForUpdate, OfferUpdate

// This release, written without its point.
constexpr int kProgramRelease = 220;

// The newer release of a version file's text written with its point ("221|20240101" gives "2.21"),
// "" when the file names none, this release or an older one, or a number of more than six digits.
std::string NewerReleaseText(const std::string& versionFile);

// What the last check found, "" when none. Thread-safe.
std::string NewVersionText();

// Ends a running check at once and keeps later checks of this run from asking (shutdown, before the
// thread is joined). Thread-safe.
void StopUpdateCheck();

// How the last check ended, for the tests: 0 not asked, 1 answer read, 2 failed (no connection,
// refused certificate, error status, bad redirect), 3 timed out, 4 stopped.
enum UpdateCheckEnd : int {
    UPDATE_NOT_ASKED = 0, UPDATE_ANSWERED = 1, UPDATE_FAILED = 2, UPDATE_TIMED_OUT = 3, UPDATE_STOPPED = 4,
};
int LastUpdateCheckEnd();

// Tests: trust only this CA file ("" = the system's store), end the request after timeoutMs, and
// let checks ask again after StopUpdateCheck.
void SetUpdateCheckTestOptions(const std::string& caFile, int timeoutMs);
