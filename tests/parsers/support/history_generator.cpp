// The benchmarks' history generator, built into this test program too: the
// Full Tilt follower's tests grow generated tables.
#include "../../../bench/support/HistoryGenerator.cpp"
