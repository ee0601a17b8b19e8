#include "platform/log/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace tarnwick {
namespace {
std::atomic<LogSink> g_sink{nullptr};
std::mutex g_stderrMutex;
}  // namespace

void logMessage(std::string_view tag, std::string_view message) {
  if (LogSink sink = g_sink.load()) {
    sink(tag, message);
    return;
  }
  std::lock_guard lock(g_stderrMutex);
  // The text is printed as data, never used as a format.
  std::fprintf(stderr, "Tarnwick: %.*s: %.*s\n", static_cast<int>(tag.size()), tag.data(),
               static_cast<int>(message.size()), message.data());
}

void setLogSink(LogSink sink) { g_sink.store(sink); }

}  // namespace tarnwick
