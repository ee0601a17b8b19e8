#pragma once

// A widget test whose settings are fixed when Qt starts (the X display, the
// text size, the language) runs its cases in a child: this test program
// started again with an environment of its own and one disabled test
// chosen. These helpers build that environment from the test's own and run
// the child, returning what it printed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace tarnwick::testing {

// This process's environment without the variables `drop` picks out.
inline std::vector<std::string> environmentWithout(
    const std::function<bool(const std::string&)>& drop) {
  std::vector<std::string> out;
  for (char** p = environ; *p; ++p)
    if (!drop(*p)) out.emplace_back(*p);
  return out;
}

inline bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Runs `test` (a disabled test of this program) in a child with `env`, its
// output written to `output`; records a failure unless the child passed it,
// with what the child printed.
inline void runAgainWith(const std::string& test, std::vector<std::string> env,
                         const std::filesystem::path& output) {
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> run = {"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                  "--gtest_filter=" + test};
  std::vector<char*> args;
  for (auto& a : run) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t out;
  posix_spawn_file_actions_init(&out);
  posix_spawn_file_actions_addopen(&out, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&out, 1, 2);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, "/proc/self/exe", &out, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&out);
  ASSERT_EQ(spawned, 0) << "cannot start " << test;
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::ifstream in(output);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

}  // namespace tarnwick::testing
