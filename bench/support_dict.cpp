// Speed of SupportDict with many sessions: the whole-file write that follows
// every change, the launch read, and the lock held while serialising.
//   bench_support_dict
// Arguments are the number of session entries (each with one file record,
// as after a first import of that many sessions).

#include <benchmark/benchmark.h>
#include <unistd.h>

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

void WriteAfterOneChange(benchmark::State& state) {
  Folder folder;
  tarnwick::SupportDict sd(folder.path.string());
  fill(sd, static_cast<int>(state.range(0)));
  int n = 0;
  for (auto _ : state) {
    sd.setCurrent(std::to_string(n++));
    if (!sd.writeSupportDict()) state.SkipWithError("write failed");
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(sd.filePath()));
}
BENCHMARK(WriteAfterOneChange)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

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
