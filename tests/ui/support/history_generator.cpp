// The benchmarks' history generator, built into this test program too.
#include "../../../bench/support/HistoryGenerator.cpp"
