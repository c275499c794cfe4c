// What the fault and stress helpers share: dying with a message, formatted text, the
// clock and waiting on it, whole files, and the broken rules' file.
#pragma once

#include <unistd.h>

#include <string>

namespace e2e {

// Prints "PROGRAM: message" and exits with 2, the status of a helper that failed.
[[noreturn]] void die(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

double now();  // seconds on the monotonic clock

constexpr int kWaitSeconds = 120;  // a card's driver probes in a few seconds under emulation

// Polls until READY holds; dies naming WHAT when the wait runs out.
template <class F>
void waitFor(const char* what, F ready) {
  for (double end = now() + kWaitSeconds; !ready();) {
    if (now() > end) die("gave up waiting for %s", what);
    usleep(10000);
  }
}

std::string slurp(const std::string& path);  // "" when it cannot be read
bool writeFile(const std::string& path, const std::string& text);
std::string realPath(const std::string& path);  // "" when it does not resolve
std::string baseName(const std::string& path);
std::string dirName(const std::string& path);

// Adds a line to the file of broken rules that the board's init passes on apart from
// the case's output; one write, so that the shared case's runs do not mix.
void recordBroken(const std::string& rule);

}  // namespace e2e
