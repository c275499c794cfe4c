// The kernel's control element records and request codes. The records use the
// platform's own C types (long, a pointer), so every build speaks its own kernel's
// ABI; the figures of each ABI the tool is built for are asserted below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvel {

constexpr std::size_t kNameBytes = 44;      // elemID.Name
constexpr std::size_t kItemNameBytes = 64;  // an enumerated item's name
constexpr std::size_t kValueAreaBytes = 512;

// Element types.
enum : std::uint32_t {
  SNDRV_CTL_ELEM_TYPE_NONE = 0,
  SNDRV_CTL_ELEM_TYPE_BOOLEAN = 1,
  SNDRV_CTL_ELEM_TYPE_INTEGER = 2,
  SNDRV_CTL_ELEM_TYPE_ENUMERATED = 3,
  SNDRV_CTL_ELEM_TYPE_BYTES = 4,
  SNDRV_CTL_ELEM_TYPE_IEC958 = 5,
  SNDRV_CTL_ELEM_TYPE_INTEGER64 = 6,
};

struct elemID {
  std::uint32_t Numid;  // 0 when sent: find by the other fields
  std::uint32_t Iface;
  std::uint32_t Device;
  std::uint32_t Subdevice;
  unsigned char Name[kNameBytes];  // NUL-terminated unless all bytes are used
  std::uint32_t Index;
};

struct elemList {
  std::uint32_t offset;
  std::uint32_t space;  // 0 asks for the count only
  std::uint32_t used;
  std::uint32_t count;
  elemID* pids;
  unsigned char reserved[50];
};

struct elemInfo {
  elemID id;
  std::uint32_t type;
  std::uint32_t access;
  std::uint32_t count;
  std::int32_t owner;
  union {
    struct {
      long min, max, step;
    } integer;
    struct {
      std::int64_t min, max, step;
    } integer64;
    struct {
      std::uint32_t items;
      std::uint32_t item;  // sent: which item's name is wanted
      char name[kItemNameBytes];
      std::uint64_t names_ptr;
      std::uint32_t names_length;
    } enumerated;
    unsigned char bytes[128];
  } value;
  std::uint16_t dimen[4];
  unsigned char reserved[56];
};

struct elemValue {
  elemID id;
  std::uint32_t indirect;
  union {
    long integer[128];
    std::int64_t integer64[64];
    std::uint32_t enumerated[128];
    unsigned char bytes[kValueAreaBytes];
  } value;
  unsigned char reserved[128];
};

// _IOWR('U', number, record): read-write request of group 'U' sized by its record.
// MIPS and PowerPC encode requests their own way (asm/ioctl.h: three direction bits
// over a 13-bit size, the read and write bits the other way round from the generic
// ones), which gives a read-write request of under 8 KiB the same number.
constexpr std::uint32_t requestCode(std::uint32_t number, std::size_t recordSize) {
  return 0xC0000000u + static_cast<std::uint32_t>(recordSize) * 65536u + 0x5500u + number;
}

constexpr std::uint32_t SNDRV_CTL_IOCTL_ELEM_LIST = requestCode(0x10, sizeof(elemList));
constexpr std::uint32_t SNDRV_CTL_IOCTL_ELEM_INFO = requestCode(0x11, sizeof(elemInfo));
constexpr std::uint32_t SNDRV_CTL_IOCTL_ELEM_READ = requestCode(0x12, sizeof(elemValue));
constexpr std::uint32_t SNDRV_CTL_IOCTL_ELEM_WRITE = requestCode(0x13, sizeof(elemValue));

// The kernel's figures for the ABI of this build, as <sound/asound.h> gives them: where
// the records of the ABIs differ (a long and a pointer of 4 or 8 bytes, a 64-bit
// integer aligned to 4 or 8 in a struct).
struct AbiFigures {
  std::size_t word;                             // sizeof(long) and sizeof(void*)
  std::size_t int64Align;                       // alignof(std::int64_t)
  std::size_t list, listReserved;               // elemList
  std::size_t integerMax;                       // elemInfo::value.integer.max
  std::size_t value, valueArea, valueReserved;  // elemValue
  std::uint32_t listCode, readCode, writeCode;
};
#if defined(__arm__)
constexpr AbiFigures kAbi{4, 8, 72, 20, 84, 712, 72, 584, 0xC0485510u, 0xC2C85512u, 0xC2C85513u};
#elif defined(__mips__) && _MIPS_SIM == _ABIO32
// MIPS o32: longs and pointers of 4 bytes, 64-bit integers aligned to 8, as on ARM.
constexpr AbiFigures kAbi{4, 8, 72, 20, 84, 712, 72, 584, 0xC0485510u, 0xC2C85512u, 0xC2C85513u};
#elif defined(__i386__)
// i386: as 32-bit ARM, but a 64-bit integer is aligned to 4 in a struct, so elemValue's
// union follows its indirect flag at once.
constexpr AbiFigures kAbi{4, 4, 72, 20, 84, 708, 68, 580, 0xC0485510u, 0xC2C45512u, 0xC2C45513u};
#elif defined(__aarch64__) || defined(__x86_64__) || (defined(__riscv) && __riscv_xlen == 64) || \
    (defined(__mips__) && _MIPS_SIM == _ABI64) || defined(__powerpc64__) || defined(__s390x__)
constexpr AbiFigures kAbi{8, 8, 80, 24, 88, 1224, 72, 1096, 0xC0505510u, 0xC4C85512u, 0xC4C85513u};
#endif
static_assert(sizeof(long) == kAbi.word && sizeof(void*) == kAbi.word &&
              alignof(std::int64_t) == kAbi.int64Align);
static_assert(sizeof(elemID) == 64);
static_assert(offsetof(elemID, Numid) == 0 && offsetof(elemID, Iface) == 4 &&
              offsetof(elemID, Device) == 8 && offsetof(elemID, Subdevice) == 12 &&
              offsetof(elemID, Name) == 16 && offsetof(elemID, Index) == 60);
static_assert(sizeof(elemList) == kAbi.list);
static_assert(offsetof(elemList, offset) == 0 && offsetof(elemList, space) == 4 &&
              offsetof(elemList, used) == 8 && offsetof(elemList, count) == 12 &&
              offsetof(elemList, pids) == 16 && offsetof(elemList, reserved) == kAbi.listReserved);
static_assert(sizeof(elemInfo) == 272);
static_assert(offsetof(elemInfo, id) == 0 && offsetof(elemInfo, type) == 64 &&
              offsetof(elemInfo, access) == 68 && offsetof(elemInfo, count) == 72 &&
              offsetof(elemInfo, owner) == 76 && offsetof(elemInfo, value) == 80 &&
              offsetof(elemInfo, dimen) == 208 && offsetof(elemInfo, reserved) == 216);
static_assert(offsetof(elemInfo, value.enumerated.items) == 80 &&
              offsetof(elemInfo, value.enumerated.item) == 84 &&
              offsetof(elemInfo, value.enumerated.name) == 88 &&
              offsetof(elemInfo, value.enumerated.names_ptr) == 152 &&
              offsetof(elemInfo, value.enumerated.names_length) == 160 &&
              offsetof(elemInfo, value.integer.max) == kAbi.integerMax &&
              offsetof(elemInfo, value.integer64.max) == 88);
static_assert(sizeof(elemValue) == kAbi.value);
static_assert(offsetof(elemValue, id) == 0 && offsetof(elemValue, indirect) == 64 &&
              offsetof(elemValue, value) == kAbi.valueArea &&
              offsetof(elemValue, reserved) == kAbi.valueReserved);
static_assert(sizeof(elemValue) < 8192);  // within the size field of every encoding
static_assert(SNDRV_CTL_IOCTL_ELEM_LIST == kAbi.listCode);
static_assert(SNDRV_CTL_IOCTL_ELEM_INFO == 0xC1105511u);
static_assert(SNDRV_CTL_IOCTL_ELEM_READ == kAbi.readCode);
static_assert(SNDRV_CTL_IOCTL_ELEM_WRITE == kAbi.writeCode);

// A record's least alignment: 4 on i386, 8 elsewhere.
constexpr std::size_t kRecordAlign = alignof(elemValue);
static_assert(alignof(elemInfo) == kRecordAlign && alignof(elemList) <= kRecordAlign);

// Zeroes the 8-byte words of [first, first + count), where first lies on a record's
// alignment: every row zeroes about 900 bytes of records, for which a call of the C
// library's memset costs twice as much. On ARM one instruction stores eight zero
// registers, 32 bytes, two to a step; elsewhere eight words make a step, and the empty
// asm keeps the compiler from turning the loop back into the call.
[[gnu::always_inline]] inline void zeroWords(void* first, std::size_t count) {
  using Word [[gnu::may_alias, gnu::aligned(kRecordAlign)]] = std::uint64_t;
  auto* word = static_cast<Word*>(first);
#if defined(__arm__)
  register std::uint32_t r0 asm("r0") = 0, r1 asm("r1") = 0, r2 asm("r2") = 0, r3 asm("r3") = 0,
                            r4 asm("r4") = 0, r5 asm("r5") = 0, r6 asm("r6") = 0, r8 asm("r8") = 0;
  for (; count >= 8; count -= 8)
    asm volatile(
        "stmia %0!, {r0, r1, r2, r3, r4, r5, r6, r8}\n\t"
        "stmia %0!, {r0, r1, r2, r3, r4, r5, r6, r8}"
        : "+r"(word)
        : "r"(r0), "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5), "r"(r6), "r"(r8)
        : "memory");
  if (count >= 4) {
    asm volatile("stmia %0!, {r0, r1, r2, r3, r4, r5, r6, r8}"
                 : "+r"(word)
                 : "r"(r0), "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5), "r"(r6), "r"(r8)
                 : "memory");
    count -= 4;
  }
#else
  for (Word* end = word + count / 8 * 8; word != end; word += 8) {
    word[0] = 0, word[1] = 0, word[2] = 0, word[3] = 0;
    word[4] = 0, word[5] = 0, word[6] = 0, word[7] = 0;
    asm volatile("" ::: "memory");
  }
  count %= 8;
#endif
  for (; count > 0; --count) {
    *word++ = 0;
    asm volatile("" ::: "memory");
  }
}

// Copies an identity into a request's record. On ARM two instructions move 32 bytes
// through eight registers; the compiler calls memcpy for the 64 bytes at -Os.
[[gnu::always_inline]] inline void copyId(elemID& to, const elemID& from) {
#if defined(__arm__)
  static_assert(sizeof(elemID) == 64);
  auto* t = &to;
  const auto* f = &from;
  asm volatile(
      "ldmia %1!, {r0, r1, r2, r3, r4, r5, r6, r8}\n\t"
      "stmia %0!, {r0, r1, r2, r3, r4, r5, r6, r8}\n\t"
      "ldmia %1!, {r0, r1, r2, r3, r4, r5, r6, r8}\n\t"
      "stmia %0!, {r0, r1, r2, r3, r4, r5, r6, r8}"
      : "+r"(t), "+r"(f)
      :
      : "r0", "r1", "r2", "r3", "r4", "r5", "r6", "r8", "memory");
#else
  to = from;
#endif
}

// A record filled with zero bytes, padding included, as every request starts.
template <class Record>
Record zeroed() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// A request's record: zero bytes after the identity, padding included, and the identity
// id, which may be the record's own. i386's elemValue, of 708 bytes, ends in half a word.
template <class Record>
[[gnu::always_inline]] inline void addressTo(Record& record, const elemID& id) {
  static_assert(offsetof(Record, id) == 0 && sizeof(elemID) % 8 == 0);
  static_assert(sizeof(Record) % 4 == 0 && alignof(Record) == kRecordAlign);
  copyId(record.id, id);
  auto* rest = reinterpret_cast<unsigned char*>(&record) + sizeof(elemID);
  constexpr std::size_t words = (sizeof record - sizeof(elemID)) / 8;
  zeroWords(rest, words);
  if constexpr (sizeof record % 8 != 0) {
    using Half [[gnu::may_alias]] = std::uint32_t;
    *reinterpret_cast<Half*>(rest + words * 8) = 0;
  }
}

// The bytes of text before its first NUL, at most size of them, where text lies on a
// 4-byte boundary and size is a multiple of 4: every row asks it of a name, so it
// looks for the NUL a word at a time.
inline std::size_t boundedLength(const char* text, std::size_t size) {
  using Word [[gnu::may_alias]] = std::uint32_t;
  std::size_t length = 0;
  for (; length < size; length += sizeof(Word)) {
    Word word = *reinterpret_cast<const Word*>(text + length);
    if ((word - 0x01010101u) & ~word & 0x80808080u) break;  // a zero byte in it
  }
  while (length < size && text[length] != 0) ++length;
  return length;
}

// The Name bytes up to the first NUL, or all of them when there is none.
inline std::string_view nameStr(const elemID& id) {
  const char* name = reinterpret_cast<const char*>(id.Name);
  static_assert(offsetof(elemID, Name) % 4 == 0 && kNameBytes % 4 == 0);
  return {name, boundedLength(name, kNameBytes)};
}

// An enumerated item's name as ELEM_INFO returned it: up to the first NUL, at most
// all 64 bytes.
inline std::string_view itemName(const elemInfo& info) {
  const char* name = info.value.enumerated.name;
  static_assert(offsetof(elemInfo, value.enumerated.name) % 4 == 0 && kItemNameBytes % 4 == 0);
  return {name, boundedLength(name, kItemNameBytes)};
}

inline void setPids(elemList& list, elemID* ids) { list.pids = ids; }

inline std::uint32_t enumItems(const elemInfo& info) { return info.value.enumerated.items; }

// Value slot i of a BOOLEAN or INTEGER element, a C long.
inline long getLong(const elemValue& value, std::size_t i) { return value.value.integer[i]; }
inline void putLong(elemValue& value, std::size_t i, long slot) { value.value.integer[i] = slot; }

}  // namespace korvel
