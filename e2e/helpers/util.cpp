/*
 * Ends a helper, formats text, reads the clock and handles small files, with plain C and POSIX
 * calls. Failure is told in different ways: die ends the process, slurp and realPath give an empty
 * string for a file that does not open or resolve, and writeFile gives false. recordBroken goes
 * through die when its line is not written whole.
 */
#include "util.hpp"

#include <fcntl.h>
#include <limits.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2e {
namespace {

const char kRules[] = "/tmp/fault.rules";

}  // namespace

void die(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  fprintf(stderr, "%s: ", program_invocation_short_name);
  vfprintf(stderr, fmt, ap);
  fputc('\n', stderr);
  va_end(ap);
  exit(2);
}

std::string printed(const char* fmt, ...) {
  // Longer text is cut to 511 bytes.
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  return text;
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string slurp(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) s.append(chunk, n);
  fclose(f);
  return s;
}

bool writeFile(const std::string& path, const std::string& text) {
  // Without O_CREAT or O_TRUNC the file must already exist, and a regular file keeps what lies
  // beyond the new text.
  int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(fd) == 0 && ok;
}

std::string realPath(const std::string& path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return "";
  return buf;
}

// With no slash rfind gives npos, and npos + 1 is 0, so the whole path comes back.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }
std::string dirName(const std::string& path) { return path.substr(0, path.rfind('/')); }

void recordBroken(const std::string& rule) {
  std::string line = rule;
  std::replace(line.begin(), line.end(), '\n', ' ');
  line += '\n';
  int fd = open(kRules, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    die("record a broken rule: %s", strerror(errno));
  close(fd);
}

}  // namespace e2e
