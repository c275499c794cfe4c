#include "system.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvel {

RealSystem kernel;

int RealSystem::open(const char* path, int flags) {
  int fd = ::open(path, flags);
  return fd < 0 ? -errno : fd;
}

int RealSystem::close(int fd) { return ::close(fd) < 0 ? -errno : 0; }

}  // namespace korvel
