// Speed of SupportDict with many sessions: the write that follows a change
// (to the journal beside a large file, folded in now and then; and always
// whole, as small files are written), the launch read (with a journal half
// the file's size, the most it holds), and the lock held while serialising.
//   bench_support_dict
// Arguments are the number of session entries (each with one file record,
// as after a first import of that many sessions).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "model/SupportDict.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() {
    path = fs::temp_directory_path() / ("tarnwick_bench_sd_" + std::to_string(::getpid()));
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

void fill(tarnwick::SupportDict& sd, int sessions) {
  for (int i = 0; i < sessions; ++i) {
    std::string id = "Table " + std::to_string(i) + " Hold'em No Limit ($0.01/$0.02) - 2009/05/12";
    tarnwick::SessionEntry e;
    e.set("dt", "2009/05/12 14:30");
    e.set("pn", "Hero");
    e.set("sc", "9");
    e.set("st", "Cash");
    e.set("sn", "PS");
    e.set("pc", "12");
    e.set("rm", "1");
    e.set("nb", "0.01/0.02");
    e.set("gt", "nl");
    e.setFileRecord(0, "/home/u/Documents/HandHistory/HH" + std::to_string(i) + ".txt", "123456",
                    std::to_string(27853167512LL + i));
    sd.setEntry(id, e);
    sd.setFileSession("HH" + std::to_string(i) + ".txt", id);
  }
}

// One session entry changed (its bytes read, as a live table's tick
// changes it) and written, over and over; `whole` writes the file every time.
void writeAfterOneChange(benchmark::State& state, bool whole) {
  Folder folder;
  tarnwick::SupportDict sd(folder.path.string());
  if (whole) sd.setJournalFrom(SIZE_MAX);
  const int sessions = static_cast<int>(state.range(0));
  fill(sd, sessions);
  if (!sd.writeSupportDict()) state.SkipWithError("write failed");
  const std::string id = "Table " + std::to_string(sessions / 2) +
                         " Hold'em No Limit ($0.01/$0.02) - 2009/05/12";
  int n = 0;
  for (auto _ : state) {
    sd.setEntryValue(id, "s0", std::to_string(123456 + n++));
    if (!sd.writeSupportDict()) state.SkipWithError("write failed");
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(sd.filePath()));
}
void WriteAfterOneChange(benchmark::State& state) { writeAfterOneChange(state, false); }
void WholeWriteAfterOneChange(benchmark::State& state) { writeAfterOneChange(state, true); }
BENCHMARK(WriteAfterOneChange)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeWriteAfterOneChange)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void ReadAtLaunch(benchmark::State& state) {
  Folder folder;
  {
    tarnwick::SupportDict sd(folder.path.string());
    fill(sd, static_cast<int>(state.range(0)));
    sd.writeSupportDict();
  }
  for (auto _ : state) {
    tarnwick::SupportDict sd(folder.path.string());
    if (sd.readSupportDict() != tarnwick::SupportDict::ReadStatus::Loaded)
      state.SkipWithError("read failed");
  }
}
BENCHMARK(ReadAtLaunch)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The launch read of a file whose journal is as long as it gets (half the
// file) before it is folded in.
void ReadAtLaunchWithJournal(benchmark::State& state) {
  Folder folder;
  {
    tarnwick::SupportDict sd(folder.path.string());
    fill(sd, static_cast<int>(state.range(0)));
    sd.writeSupportDict();
    const auto ids = sd.sessionIds();
    const std::uint64_t half = fs::file_size(sd.filePath()) / 2;
    // Records of 50 entries each (a launch import's), up to half the file.
    for (int n = 0; sd.journalSize() + 64 * 1024 < half;) {
      for (int k = 0; k < 50; ++k, ++n)
        sd.setEntryValue(ids[static_cast<std::size_t>(n) % ids.size()], "s0", std::to_string(n));
      sd.writeSupportDict();
    }
    state.counters["journal_bytes"] = static_cast<double>(sd.journalSize());
  }
  for (auto _ : state) {
    tarnwick::SupportDict sd(folder.path.string());
    if (sd.readSupportDict() != tarnwick::SupportDict::ReadStatus::Loaded)
      state.SkipWithError("read failed");
  }
}
BENCHMARK(ReadAtLaunchWithJournal)->Arg(20000)->Unit(benchmark::kMillisecond);

// The part of a write that holds the lock other threads wait on.
void SerialiseUnderLock(benchmark::State& state) {
  Folder folder;
  tarnwick::SupportDict sd(folder.path.string());
  fill(sd, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string bytes = sd.inspect([](const tarnwick::PlistValue& root) { return root.toBinary(); });
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(SerialiseUnderLock)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
