// The test card of the boards: the controls that the helper adds as user-defined
// controls to card 1, and that the model test sets up in the model. One table for
// both, so that the model is compared with the kernel on the same card.
#pragma once

#include <climits>

namespace e2e {

// Its number: the loopback driver's small card, which the fault cases change.
constexpr int kTestCard = 1;

// Element types and access bits as the kernel numbers them.
enum Type { kBool = 1, kInt = 2, kEnum = 3, kBytes = 4, kIec958 = 5, kInt64 = 6 };
enum Access { kReadWrite = 3, kReadOnly = 1, kWriteOnly = 2 };

struct Control {
  const char* name;
  unsigned index;
  Type type;
  Access access;
  unsigned count;
  long long min, max;  // INTEGER and INTEGER64; step 1
  // ENUMERATED: the item names, each ending in NUL, the list in an empty name.
  const char* items;
  long long values[4];  // slot values; BYTES and IEC958 take them as bytes
};

// In the order that the listing shows them. The golden files depend on every field.
// clang-format off
inline constexpr Control kControls[] = {
    {"Test Switch", 0, kBool, kReadWrite, 2, 0, 1, nullptr, {1, 0}},
    {"Test Volume", 0, kInt, kReadWrite, 2, 0, 100, nullptr, {80, 35}},
    {"Test Balance", 0, kInt, kReadWrite, 1, -50, 50, nullptr, {-5}},
    // The whole range of the ABI's long: 32 bits on ARM, 64 on x86_64.
    {"Test Wide", 0, kInt, kReadWrite, 1, LONG_MIN, LONG_MAX, nullptr, {7}},
    {"Test Mode", 0, kEnum, kReadWrite, 2, 0, 0, "Off\0On\0Line In\0" "2\0Größe\0", {2, 4}},
    {"Test Bytes", 0, kBytes, kReadWrite, 4, 0, 0, nullptr, {0x01, 0x02, 0xff, 0x10}},
    {"Test IEC958", 0, kIec958, kReadWrite, 1, 0, 0, nullptr, {0x04, 0x82}},
    {"Test Int64", 0, kInt64, kReadWrite, 2, LLONG_MIN, LLONG_MAX, nullptr,
     {-9000000000LL, LLONG_MAX}},
    // Nobody may write a read-only control, so it keeps the zeros it was made with.
    {"Test Readonly", 0, kInt, kReadOnly, 1, 0, 100, nullptr, {}},
    {"Test Writeonly", 0, kInt, kWriteOnly, 1, 0, 100, nullptr, {}},
    {"Test Writeonly Mode", 0, kEnum, kWriteOnly, 1, 0, 0, "A\0B\0", {}},
    {"A Name Of Forty-Three Bytes For The Columns", 0, kBool, kReadWrite, 1, 0, 1, nullptr, {1}},
    {"Lautstärke Höhe", 0, kInt, kReadWrite, 1, 0, 10, nullptr, {3}},
    {"音量", 0, kInt, kReadWrite, 1, 0, 10, nullptr, {9}},
    {"Caf\xe9 Switch", 0, kBool, kReadWrite, 1, 0, 1, nullptr, {0}},
    {"Dup Volume", 0, kInt, kReadWrite, 1, 0, 100, nullptr, {10}},
    {"Dup Volume", 1, kInt, kReadWrite, 1, 0, 100, nullptr, {20}},
    {"-D", 0, kBool, kReadWrite, 1, 0, 1, nullptr, {1}},
    {"-e", 0, kBool, kReadWrite, 1, 0, 1, nullptr, {1}},
    {"-x", 0, kInt, kReadWrite, 1, 0, 100, nullptr, {5}},
    {"007", 0, kBool, kReadWrite, 1, 0, 1, nullptr, {1}},
    {"4294967296", 0, kInt, kReadWrite, 1, 0, 100, nullptr, {64}},
    // The kernel takes item names of at most 63 bytes.
    {"Test Long Item", 0, kEnum, kReadWrite, 1, 0, 0,
     "An Item Name Of Sixty-Three Bytes, The Longest That Is Allowed.\0Short\0", {1}},
};
// clang-format on

// The loopback driver's controls, for each PCM device and substream, in its order.
// "PCM Rate Shift 100000" clamps to 80000..120000; "PCM Slave Active" is read-only.
struct LoopbackControl {
  const char* name;
  Type type;
  Access access;
  long value;
};
// clang-format off
inline constexpr LoopbackControl kLoopbackControls[] = {
    {"PCM Rate Shift 100000", kInt, kReadWrite, 100000},
    {"PCM Notify", kBool, kReadWrite, 0},
    {"PCM Slave Active", kBool, kReadOnly, 0},
    {"PCM Slave Format", kInt, kReadOnly, 2},
    {"PCM Slave Rate", kInt, kReadOnly, 48000},
    {"PCM Slave Channels", kInt, kReadOnly, 2},
};
// clang-format on
// From 6.12 each substream ends with a read-only enumerated control as well.
inline constexpr LoopbackControl kLoopbackAccessMode = {"PCM Slave Access Mode", kEnum, kReadOnly,
                                                        0};
inline constexpr const char* kLoopbackAccessItems[] = {"Interleaved", "Non-interleaved"};
inline constexpr int kLoopbackDevices = 2;
inline constexpr int kLoopbackSubstreams[] = {8, 1};  // card 0, card 1

// The dummy driver's card 2 of the x86_64 board: for each source a volume of 2 values
// that clamps to -50..100 and a capture switch of 2, all zero, then an enumerated
// "External I/O Box" of the items None and CD Player, at CD Player. Card 3 has no
// controls.
inline constexpr const char* kDummySources[] = {"Master", "Synth", "Line", "Mic", "CD"};
inline constexpr long kDummyVolumeMin = -50, kDummyVolumeMax = 100;

}  // namespace e2e
