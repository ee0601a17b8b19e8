#pragma once

#include <string_view>

namespace tarnwick {

// One logging helper for the whole program. Every message carries the short
// tag of its call site ("detailedErrors I", "sql prepare", ...). Messages go
// to standard error; tests can silence or capture them.
void logMessage(std::string_view tag, std::string_view message);

// Replaces the sink (nullptr restores standard error). Used by tests.
using LogSink = void (*)(std::string_view tag, std::string_view message);
void setLogSink(LogSink sink);

}  // namespace tarnwick
