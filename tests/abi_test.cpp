// The records must be laid out exactly as the kernel of the build's own ABI expects;
// the kernel's header is the reference, taken in before our names replace its macros.
#include <sound/asound.h>
#include <sys/ioctl.h>

#include <cstddef>

namespace kernel {
// Each constant takes its macro's value here, so it survives the #undef lines below; a macro alias
// would expand only at its use and then name abi.hpp's definition.
constexpr unsigned long list = SNDRV_CTL_IOCTL_ELEM_LIST;
constexpr unsigned long info = SNDRV_CTL_IOCTL_ELEM_INFO;
constexpr unsigned long read = SNDRV_CTL_IOCTL_ELEM_READ;
constexpr unsigned long write = SNDRV_CTL_IOCTL_ELEM_WRITE;
constexpr unsigned long lock = SNDRV_CTL_IOCTL_ELEM_LOCK;  // the model's other openers
constexpr std::size_t infoValue = offsetof(snd_ctl_elem_info, value);
constexpr std::size_t infoReserved = offsetof(snd_ctl_elem_info, reserved);
// Counted from the start of the whole record, not from the union, so it also moves when a field
// before the union does.
constexpr std::size_t enumName = offsetof(snd_ctl_elem_info, value.enumerated.name);
constexpr std::size_t enumNamesPtr = offsetof(snd_ctl_elem_info, value.enumerated.names_ptr);
constexpr std::size_t valueArea = offsetof(snd_ctl_elem_value, value);
constexpr std::size_t valueReserved = offsetof(snd_ctl_elem_value, reserved);
constexpr std::size_t listPids = offsetof(snd_ctl_elem_list, pids);
constexpr std::size_t listReserved = offsetof(snd_ctl_elem_list, reserved);
constexpr std::size_t idName = offsetof(snd_ctl_elem_id, name);
constexpr std::size_t idIndex = offsetof(snd_ctl_elem_id, index);
// The static_assert on sizes pairs these by index: identity, list, info, value. Keep both in the
// same order.
constexpr std::size_t sizes[] = {sizeof(snd_ctl_elem_id), sizeof(snd_ctl_elem_list),
                                 sizeof(snd_ctl_elem_info), sizeof(snd_ctl_elem_value)};
constexpr unsigned types[] = {SNDRV_CTL_ELEM_TYPE_NONE,     SNDRV_CTL_ELEM_TYPE_BOOLEAN,
                              SNDRV_CTL_ELEM_TYPE_INTEGER,  SNDRV_CTL_ELEM_TYPE_ENUMERATED,
                              SNDRV_CTL_ELEM_TYPE_BYTES,    SNDRV_CTL_ELEM_TYPE_IEC958,
                              SNDRV_CTL_ELEM_TYPE_INTEGER64};
}  // namespace kernel

#undef SNDRV_CTL_IOCTL_ELEM_LIST
#undef SNDRV_CTL_IOCTL_ELEM_INFO
#undef SNDRV_CTL_IOCTL_ELEM_READ
#undef SNDRV_CTL_IOCTL_ELEM_WRITE
#undef SNDRV_CTL_ELEM_TYPE_NONE
#undef SNDRV_CTL_ELEM_TYPE_BOOLEAN
#undef SNDRV_CTL_ELEM_TYPE_INTEGER
#undef SNDRV_CTL_ELEM_TYPE_ENUMERATED
#undef SNDRV_CTL_ELEM_TYPE_BYTES
#undef SNDRV_CTL_ELEM_TYPE_IEC958
#undef SNDRV_CTL_ELEM_TYPE_INTEGER64

#include <gtest/gtest.h>

#include <bit>

#include "abi.hpp"
#include "model.hpp"

namespace korvel {
namespace {

// A Linux request code packs the record's size beside its direction and number, so a code built
// for a record of another size fails here too.
static_assert(kernel::list == SNDRV_CTL_IOCTL_ELEM_LIST);
static_assert(kernel::info == SNDRV_CTL_IOCTL_ELEM_INFO);
static_assert(kernel::read == SNDRV_CTL_IOCTL_ELEM_READ);
static_assert(kernel::write == SNDRV_CTL_IOCTL_ELEM_WRITE);
static_assert(kernel::lock == test::kElemLock);
// Equal sizes also cover the tail of each record, which the offsets below do not reach.
static_assert(kernel::sizes[0] == sizeof(elemID) && kernel::sizes[1] == sizeof(elemList) &&
              kernel::sizes[2] == sizeof(elemInfo) && kernel::sizes[3] == sizeof(elemValue));
static_assert(kernel::idName == offsetof(elemID, Name) &&
              kernel::idIndex == offsetof(elemID, Index));
// The second offset pins the pointer's width: after four 32-bit fields pids lies at 16, and
// reserved at 24 with 64-bit pointers or 20 with 32-bit ones.
static_assert(kernel::listPids == offsetof(elemList, pids) &&
              kernel::listReserved == offsetof(elemList, reserved));
// elemInfo has a reserved field of its own, but it is dimen that must begin where the kernel's
// reserved bytes do.
static_assert(kernel::infoValue == offsetof(elemInfo, value) &&
              kernel::infoReserved == offsetof(elemInfo, dimen) &&
              kernel::enumName == offsetof(elemInfo, value.enumerated.name) &&
              kernel::enumNamesPtr == offsetof(elemInfo, value.enumerated.names_ptr));
// The first offset includes the alignment padding: with a 64-bit long, 64 bytes of identity, 4 for
// indirect and 4 of padding give 72. The second pins the size of the union.
static_assert(kernel::valueArea == offsetof(elemValue, value) &&
              kernel::valueReserved == offsetof(elemValue, reserved));
static_assert(kernel::types[0] == SNDRV_CTL_ELEM_TYPE_NONE &&
              kernel::types[1] == SNDRV_CTL_ELEM_TYPE_BOOLEAN &&
              kernel::types[2] == SNDRV_CTL_ELEM_TYPE_INTEGER &&
              kernel::types[3] == SNDRV_CTL_ELEM_TYPE_ENUMERATED &&
              kernel::types[4] == SNDRV_CTL_ELEM_TYPE_BYTES &&
              kernel::types[5] == SNDRV_CTL_ELEM_TYPE_IEC958 &&
              kernel::types[6] == SNDRV_CTL_ELEM_TYPE_INTEGER64);

TEST(Abi, NameStrStopsAtTheFirstNulOrTakesAllBytes) {
  auto id = zeroed<elemID>();
  EXPECT_EQ(nameStr(id), "");
  // The 11 bytes are the word, its NUL and four more that must not show up in the result.
  std::memcpy(id.Name, "Master\0junk", 11);
  EXPECT_EQ(nameStr(id), "Master");
  std::memset(id.Name, 'x', sizeof id.Name);
  EXPECT_EQ(nameStr(id), std::string(44, 'x'));
}

// The slot lies where the kernel reads it, with the width of this ABI's long.
TEST(Abi, PutLongStoresTheAbisLongAtItsSlot) {
  auto value = zeroed<elemValue>();
  // All bytes of -1 are 0xff, so this slot can be checked without regard to byte order; the next
  // value has four different low bytes and shows the order.
  putLong(value, 2, -1);
  putLong(value, 3, 0x01020304);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  const std::size_t slot = sizeof(long);
  const std::size_t area = kernel::valueArea;
  for (std::size_t i = 0; i < slot; ++i) EXPECT_EQ(bytes[area + 2 * slot + i], 0xff) << i;
  // The long's lowest byte lies first on a little-endian machine, last on a big-endian one.
  const std::size_t low = std::endian::native == std::endian::little ? 0 : slot - 1;
  // For an 8-byte big-endian long the bytes are 00 00 00 00 01 02 03 04: 0x01 at 8 - 4 = 4 and
  // 0x04 at 7. Little-endian puts them at 3 and 0.
  const std::size_t high = std::endian::native == std::endian::little ? 3 : slot - 4;
  EXPECT_EQ(bytes[area + 3 * slot + low], 0x04);
  EXPECT_EQ(bytes[area + 3 * slot + high], 0x01);
  // The last byte of slot 1, still zero from zeroed, shows that the write to slot 2 did not begin
  // early.
  EXPECT_EQ(bytes[area + 2 * slot - 1], 0x00);
  // Reading back comes after the byte checks because putLong and getLong could agree with each
  // other on a wrong place.
  EXPECT_EQ(getLong(value, 2), -1);
  EXPECT_EQ(getLong(value, 3), 0x01020304);
}

TEST(Abi, SetPidsStoresTheArrayAddress) {
  // The elements stay unset, since only the array's address is compared.
  elemID ids[2];
  auto list = zeroed<elemList>();
  setPids(list, ids);
  std::uintptr_t stored;
  // Copying from the kernel's offset checks the bytes the kernel would read, whatever type the
  // pids field has.
  std::memcpy(&stored, reinterpret_cast<const char*>(&list) + kernel::listPids, sizeof stored);
  EXPECT_EQ(stored, reinterpret_cast<std::uintptr_t>(&ids[0]));
}

}  // namespace
}  // namespace korvel
