// The one seam between korvel and the outside world. Tests put a model of the
// kernel's control device behind it; the real one is a few lines over the calls.
#pragma once

#include <cstddef>

namespace korvel {

// Each call returns what the system call returns, or -errno on failure.
class System {
 public:
  virtual int open(const char* path, int flags) = 0;
  virtual int ioctl(int fd, unsigned long request, void* record) = 0;
  virtual int close(int fd) = 0;
  virtual long write(int fd, const void* data, std::size_t size) = 0;

 protected:
  ~System() = default;  // never deleted through the seam
};

// The running kernel.
class RealSystem final : public System {
 public:
  int open(const char* path, int flags) override;
  int ioctl(int fd, unsigned long request, void* record) override;
  int close(int fd) override;
  long write(int fd, const void* data, std::size_t size) override;
};

}  // namespace korvel
