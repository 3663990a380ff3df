#pragma once
// Threads kept for the program's life for work handed over beside the
// thread that hands it (a save's writing and syncing).
//
// A thread made for a piece of work may first run only at the scheduler's
// next tick, milliseconds later, while the thread that made it goes on
// working. And where the system knows of no cache the processors share (as
// in many virtual machines), a sleeping thread that is woken is put beside
// the thread that woke it and waits there while another processor stays
// idle. So work goes to a kept thread that is free, and that thread runs it
// on a processor other than the one the handing thread is on (where it may
// run on another), as the handing thread goes on.
#include <functional>

namespace lumora {

// Runs aWork, taking it, on a free kept thread, made when none is free and
// fewer than a few are; false, aWork left as it was, when none is to be
// had. The work must raise nothing.
bool RunOnKeptThread(std::function<void()> &aWork);

} // namespace lumora
