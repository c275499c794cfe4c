// The listing of the benchmark's card with the control device answered from memory,
// for counting korvel's own instructions per row (bench/count-rows.py). The card's
// code lives in namespace bench and copies by hand, so that the counter can leave
// every instruction of it out, and counting stops at rowsDone(). Each request and
// write still goes through korvel's real system calls, as a run on a board pays
// them: a request as one that succeeds on a pipe, a write to /dev/null.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "../e2e/helpers/card.hpp"
#include "abi.hpp"
#include "commands.hpp"
#include "filler.hpp"
#include "system.hpp"

extern "C" [[gnu::noinline]] void rowsDone() { asm volatile(""); }

namespace bench {

using namespace korvel;

template <class Record>
void copy(Record& to, const Record& from) {
  auto* t = reinterpret_cast<std::uint32_t*>(&to);
  const auto* f = reinterpret_cast<const std::uint32_t*>(&from);
  for (std::size_t i = 0; i < sizeof to / 4; ++i) t[i] = f[i];
}

struct Element {
  elemInfo info;
  elemValue value;
};

class Card final : public System {
 public:
  explicit Card(int total) {
    if (null_ < 0 || ::pipe(pipe_) != 0) std::abort();
    int loopback = e2e::kLoopbackDevices * e2e::kLoopbackSubstreams[0] *
                   static_cast<int>(std::size(e2e::kLoopbackControls));
    elements_ = static_cast<Element*>(std::calloc(
        static_cast<std::size_t>(total > loopback ? total : loopback), sizeof(Element)));
    for (int device = 0; device < e2e::kLoopbackDevices; ++device)
      for (int sub = 0; sub < e2e::kLoopbackSubstreams[0]; ++sub)
        for (const e2e::LoopbackControl& c : e2e::kLoopbackControls)
          add(c.name, c.type, 1, 0).value.value.integer[0] = c.value;
    for (int k = 0; size_ < total; ++k) {
      char name[kNameBytes] = "Bench Control ";
      for (int i = 0, d = 1000; i < 4; ++i, d /= 10)
        name[14 + i] = static_cast<char>('0' + k / d % 10);
      static_assert(sizeof bench::kNameFormat == sizeof "Bench Control %04d");
      switch (k % kKinds) {
        case 0:
          add(name, e2e::kBool, 1, 0);
          break;
        case 1:
          add(name, e2e::kInt, 2, 0);
          break;
        case 2:
          add(name, e2e::kEnum, 1, 4);
          break;
      }
    }
  }

  int open(const char*, int) override { return 3; }
  int close(int) override { return 0; }
  long write(int, const void* data, std::size_t size) override {
    return real_.write(null_, data, size);
  }

  int ioctl(int, unsigned long request, void* record) override {
    int unread;
    if (real_.ioctl(pipe_[0], FIONREAD, &unread) < 0) return -5;
    switch (request) {
      case SNDRV_CTL_IOCTL_ELEM_LIST: {
        auto& list = *static_cast<elemList*>(record);
        list.count = static_cast<std::uint32_t>(size_);
        list.used = list.space < list.count ? list.space : list.count;
        for (std::uint32_t i = 0; i < list.used; ++i) copy(list.pids[i], elements_[i].info.id);
        return 0;
      }
      case SNDRV_CTL_IOCTL_ELEM_INFO: {
        auto& info = *static_cast<elemInfo*>(record);
        std::uint32_t item = info.value.enumerated.item;
        copy(info, elements_[info.id.Numid - 1].info);
        if (info.type == SNDRV_CTL_ELEM_TYPE_ENUMERATED) {
          const char* name = kItems;
          for (std::uint32_t i = 0; i < item % 4; ++i)
            while (*name++) continue;
          info.value.enumerated.item = item;
          for (std::size_t i = 0; (info.value.enumerated.name[i] = name[i]); ++i) continue;
        }
        return 0;
      }
      case SNDRV_CTL_IOCTL_ELEM_READ: {
        auto& value = *static_cast<elemValue*>(record);
        copy(value, elements_[value.id.Numid - 1].value);
        return 0;
      }
    }
    return -22;
  }

 private:
  Element& add(const char* name, std::uint32_t type, std::uint32_t count, std::uint32_t items) {
    Element& e = elements_[size_++];
    e.info.id.Numid = static_cast<std::uint32_t>(size_);
    e.info.id.Iface = 2;
    for (std::size_t i = 0; name[i] && i < kNameBytes; ++i)
      e.info.id.Name[i] = static_cast<unsigned char>(name[i]);
    e.info.type = type;
    e.info.count = count;
    e.info.value.enumerated.items = items;
    copy(e.value.id, e.info.id);
    return e;
  }

  Element* elements_;
  int size_ = 0;
  // korvel's own calls, made through a reference to the seam: the compiler then keeps
  // them out of line rather than inlining them into the card's functions, and the
  // counter counts them as korvel's, as a run on a board pays them.
  RealSystem system_;
  System& real_ = system_;
  int null_ = ::open("/dev/null", O_WRONLY);
  int pipe_[2];
};

}  // namespace bench

int main(int argc, char** argv) {
  bench::Card card(argc > 1 ? std::atoi(argv[1]) : 1024);
  const char* args[] = {"korvel"};
  int status = korvel::run(card, 1, args);
  rowsDone();
  return status;
}
