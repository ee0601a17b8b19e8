#pragma once

// How many processors are free for more threads of work right now: a
// worker that splits a burst of work among threads asks first, since
// threads that would only queue behind other programs' work gain nothing
// and add their own costs.

namespace tarnwick {

// The processors less the one-minute load average (which counts the
// calling thread), rounded down; 0 when the machine is busy, and every
// processor but one when the load cannot be read.
int idleProcessors();

}  // namespace tarnwick
