/*
 * Builds the byte images of the receive-capture configuration frame and the UDF selector frame.
 * captureConfigFrame checks the two limits and turns each filter set into a fixed block through
 * filterBlock. It then places the control word, the limits and both blocks after the common
 * header. filterBlock first encodes every field's length and offset with filterDescriptor, then
 * lays out right-aligned values and masks at fixed offsets. Any limit or field out of range
 * refuses the whole frame, so a partial frame is never returned.
 */
#include "FerroxAPI/CaptureFrames.h"

#include <algorithm>

namespace ferrox {
namespace {

// Greatest field length filterDescriptor accepts, used as maxLength: six bytes for fields 1 and 2,
// four for fields 3 to 6.
constexpr std::size_t kWideForm = 6;     // fields 1 and 2
constexpr std::size_t kNarrowForm = 4;   // fields 3 to 6

// Where each control bit comes from: flags bit n sets kControlBits[n].
constexpr std::uint16_t kControlBits[] = {0x0008, 0x0004, 0x0010, 0x0020, 0x0040, 0x0080,
                                          0x0100, 0x0200, 0x0400, 0x0800, 0x1000};

// The field's first `length` bytes, right-aligned in a form as wide as the field.
template <std::size_t N>
std::array<std::uint8_t, N> rightAligned(const std::uint8_t (&field)[N], std::uint32_t length) {
    // With N of 6 and length 2, field[0] and field[1] land in form[4] and form[5], and the first
    // four bytes stay zero; a length above N is clamped to N, and a length of 0 gives all zeros.
    std::array<std::uint8_t, N> form{};
    const std::size_t n = std::min<std::size_t>(length, N);
    std::copy_n(field, n, form.end() - static_cast<std::ptrdiff_t>(n));
    return form;
}

template <std::size_t N>
void put(std::array<std::uint8_t, kFilterBlockBytes>& block, std::size_t at, const std::uint8_t* from) {
    // Copies exactly N bytes to byte `at`, whatever the field's length, so the zero padding of a
    // form is written too.
    std::copy_n(from, N, block.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::uint16_t captureControlWord(std::uint32_t flags, bool flowControlOn, bool start) {
    // Example: flags 0b101 with flow control on and no start gives 0x0008 | 0x0010 | 0x0001 =
    // 0x0019; flag bits from 11 up have no entry and are ignored.
    std::uint16_t word = start ? kCaptureStartBit : 0;
    for (std::size_t bit = 0; bit < std::size(kControlBits); ++bit) {
        if ((flags & (1u << bit)) != 0) {
            word |= kControlBits[bit];
        }
    }
    if (flowControlOn) {
        word |= 0x0001;
    }
    return word;
}

std::optional<std::uint16_t> filterDescriptor(std::uint32_t length, std::uint32_t offset, std::uint32_t maxLength) {
    if (offset > kFilterOffsetMax || length > maxLength) {
        return std::nullopt;
    }
    // The length goes in minus one, in the bits from 12 up, above the offset: length 4 at offset
    // 20 gives (3 << 12) | 20 = 0x3014. Lengths 0 and 1 both encode as 0.
    const std::uint32_t lengthCode = length == 0 ? 0 : length - 1;
    return static_cast<std::uint16_t>((lengthCode << 12) | offset);
}

std::optional<std::array<std::uint8_t, kFilterBlockBytes>> filterBlock(const FerroxCaptureFilterSet& s) {
    const std::uint32_t lengths[6] = {s.length1, s.length2, s.length3, s.length4, s.length5, s.length6};
    const std::uint32_t offsets[6] = {s.offset1, s.offset2, s.offset3, s.offset4, s.offset5, s.offset6};
    std::array<std::uint16_t, 6> descriptors{};
    // One refused field refuses the whole set, so no frame goes out with a field left out.
    for (std::size_t i = 0; i < 6; ++i) {
        const auto d = filterDescriptor(lengths[i], offsets[i], i < 2 ? kWideForm : kNarrowForm);
        if (!d) {
            return std::nullopt;
        }
        descriptors[i] = *d;
    }
    // Value-initialized, so every byte not written below stays zero.
    std::array<std::uint8_t, kFilterBlockBytes> block{};
    // Descriptors of fields 1 to 4 take bytes 0 to 7, two bytes each; those of fields 5 and 6 go
    // at 56 and 58.
    for (std::size_t i = 0; i < 4; ++i) {
        writeBe16(block, 2 * i, descriptors[i]);
    }
    // Fields 1 and 2: the first two bytes of each form come together, then the last four.
    const auto v1 = rightAligned(s.value1, s.length1);
    const auto v2 = rightAligned(s.value2, s.length2);
    const auto m1 = rightAligned(s.mask1, s.length1);
    const auto m2 = rightAligned(s.mask2, s.length2);
    put<2>(block, 8, v1.data());
    put<2>(block, 10, v2.data());
    put<4>(block, 16, v1.data() + 2);
    put<4>(block, 20, v2.data() + 2);
    // Fields 3 to 6 are written as four bytes each: values 3 and 4 at 24 and 28, masks at 48 and
    // 52, and fields 5 and 6 further on.
    put<4>(block, 24, rightAligned(s.value3, s.length3).data());
    put<4>(block, 28, rightAligned(s.value4, s.length4).data());
    put<2>(block, 32, m1.data());
    put<2>(block, 34, m2.data());
    put<4>(block, 40, m1.data() + 2);
    put<4>(block, 44, m2.data() + 2);
    put<4>(block, 48, rightAligned(s.mask3, s.length3).data());
    put<4>(block, 52, rightAligned(s.mask4, s.length4).data());
    writeBe16(block, 56, descriptors[4]);
    writeBe16(block, 58, descriptors[5]);
    put<4>(block, 72, rightAligned(s.value5, s.length5).data());
    put<4>(block, 76, rightAligned(s.value6, s.length6).data());
    put<4>(block, 96, rightAligned(s.mask5, s.length5).data());
    put<4>(block, 100, rightAligned(s.mask6, s.length6).data());
    return block;
}

std::optional<BuiltFrame> captureConfigFrame(const FerroxRxCaptureConfiguration& config,
                                             const FerroxFlowControl& flowControl, bool start, int port) {
    // Limits are checked before the filter sets, and set A before set B; the first refusal returns
    // nothing.
    if (config.limit1 > kCaptureLimitMax || config.limit2 > kCaptureLimitMax) {
        return std::nullopt;
    }
    const auto blockA = filterBlock(config.setA);
    if (!blockA) {
        return std::nullopt;
    }
    const auto blockB = filterBlock(config.setB);
    if (!blockB) {
        return std::nullopt;
    }
    BuiltFrame f;
    buildHeader(f.bytes, portCode(code::kCaptureConfig, port));
    // After the header: control word at byte 16, limit1 at 20, limit2 at 22, then set A's block
    // from 24 and set B's block right after it.
    writeBe16(f.bytes, 16, captureControlWord(config.flags, flowControl.enable != 0, start));
    writeBe16(f.bytes, 20, config.limit1);
    writeBe16(f.bytes, 22, config.limit2);
    std::copy(blockA->begin(), blockA->end(), f.bytes.begin() + 24);
    std::copy(blockB->begin(), blockB->end(), f.bytes.begin() + 24 + kFilterBlockBytes);
    f.length = kCaptureConfigBytes;
    return f;
}

std::uint8_t mapUdfSelector(std::uint16_t selector) {
    // Selectors 0 to 5 pass unchanged, 6 to 8 move up by two (7 becomes 9), and any other value
    // becomes 0.
    if (selector <= 5) {
        return static_cast<std::uint8_t>(selector);
    }
    if (selector <= 8) {
        return static_cast<std::uint8_t>(selector + 2);
    }
    return 0;
}

BuiltFrame udfSelectorFrame(const FerroxRxCaptureConfiguration& config, int port) {
    BuiltFrame f;
    buildHeader(f.bytes, portCode(code::kUdfSelectors, port));
    // Bytes 16 to 19 hold A, C, B, D in that order; only C and D go through mapUdfSelector.
    f.bytes[16] = config.udfSelectorA;
    f.bytes[17] = mapUdfSelector(config.udfSelectorC);
    f.bytes[18] = config.udfSelectorB;
    f.bytes[19] = mapUdfSelector(config.udfSelectorD);
    f.length = kShortCommandBytes;
    return f;
}

}  // namespace ferrox
