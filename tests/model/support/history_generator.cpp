// The benchmarks' history generator, built into this test program too: the
// session-file encoder's tests grow a generated live table.
#include "../../../bench/support/HistoryGenerator.cpp"
