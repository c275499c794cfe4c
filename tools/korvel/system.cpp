#include "system.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace korvel {

int RealSystem::open(const char* path, int flags) {
  int fd = ::open(path, flags);
  return fd < 0 ? -errno : fd;
}

int RealSystem::ioctl(int fd, unsigned long request, void* record) {
  int r = ::ioctl(fd, request, record);
  return r < 0 ? -errno : r;
}

int RealSystem::close(int fd) { return ::close(fd) < 0 ? -errno : 0; }

long RealSystem::write(int fd, const void* data, std::size_t size) {
  ssize_t n = ::write(fd, data, size);
  return n < 0 ? -errno : n;
}

}  // namespace korvel
