/*
 * Maps a font file into memory and lists the parts of its composite glyphs. The constructor finds
 * the tables; components then hands over to collect, which gets the bytes of a glyph from
 * glyph_range and calls itself for each new part. Font data is read through u16 and u32, which
 * give 0 outside the file. A null data_ marks a font that cannot be used.
 */
#include "core/formats/truetype_glyphs.h"

#include <algorithm>

namespace tarvo {

namespace {
// Composite glyph flags (TrueType 'glyf' table).
constexpr std::uint16_t ARGS_ARE_WORDS = 0x0001;
constexpr std::uint16_t HAVE_SCALE = 0x0008;
constexpr std::uint16_t MORE_COMPONENTS = 0x0020;
constexpr std::uint16_t HAVE_XY_SCALE = 0x0040;
constexpr std::uint16_t HAVE_TWO_BY_TWO = 0x0080;
// Fonts nest composites a level or two; deeper chains are malformed.
constexpr int MAX_DEPTH = 8;
}  // namespace

TrueTypeGlyphs::TrueTypeGlyphs(const QString& path, int face_index) : file_(path)
{
    if (!file_.open(QIODevice::ReadOnly)) {
        return;
    }
    size_ = static_cast<std::uint64_t>(file_.size());
    data_ = file_.map(0, file_.size());
    // The mapping lasts only while file_ lives, which is why the file is a member. 12 bytes is the
    // size of the header before the table records.
    if (data_ == nullptr || size_ < 12) {
        data_ = nullptr;
        return;
    }
    // A plain font has its directory at byte 0, and face_index is then not looked at.
    std::uint32_t directory = 0;
    if (u32(0) == 0x74746366) {  // "ttcf": a collection, with the offset of each face's directory
        const std::uint32_t faces = u32(8);
        if (face_index < 0 || static_cast<std::uint32_t>(face_index) >= faces) {
            data_ = nullptr;
            return;
        }
        directory = u32(12 + 4 * static_cast<std::uint64_t>(face_index));
    }
    const std::uint16_t tables = u16(directory + 4);
    std::uint32_t head = 0;
    for (std::uint16_t i = 0; i < tables; ++i) {
        // Records of 16 bytes follow the 12-byte header: tag, checksum, offset, length. With the
        // directory at 0, record 2 starts at byte 44.
        const std::uint64_t record = directory + 12 + 16 * static_cast<std::uint64_t>(i);
        const std::uint32_t tag = u32(record);
        const std::uint32_t offset = u32(record + 8);
        const std::uint32_t length = u32(record + 12);
        if (tag == 0x676C7966) {  // glyf
            glyf_ = offset;
            glyf_length_ = length;
        } else if (tag == 0x6C6F6361) {  // loca
            loca_ = offset;
            loca_length_ = length;
        } else if (tag == 0x68656164) {  // head
            head = offset;
        }
    }
    // Zero means not found, since byte 0 belongs to the file header. Offsets count from the start
    // of the file, in a collection too.
    if (glyf_ == 0 || loca_ == 0 || head == 0) {
        data_ = nullptr;
        return;
    }
    long_offsets_ = u16(head + 50) != 0;
}

std::uint16_t TrueTypeGlyphs::u16(std::uint64_t at) const
{
    if (data_ == nullptr || at + 2 > size_) {
        return 0;
    }
    return static_cast<std::uint16_t>((data_[at] << 8) | data_[at + 1]);
}

std::uint32_t TrueTypeGlyphs::u32(std::uint64_t at) const
{
    return (static_cast<std::uint32_t>(u16(at)) << 16) | u16(at + 2);
}

bool TrueTypeGlyphs::glyph_range(std::uint16_t glyph, std::uint32_t& start, std::uint32_t& end) const
{
    // A glyph ends where the next one starts, so two neighbouring entries are needed: with short
    // offsets glyph 5 reads bytes 10 to 13.
    const std::uint64_t entry = static_cast<std::uint64_t>(glyph) * (long_offsets_ ? 4 : 2);
    if (entry + (long_offsets_ ? 8 : 4) > loca_length_) {
        return false;
    }
    if (long_offsets_) {
        start = u32(loca_ + entry);
        end = u32(loca_ + entry + 4);
    } else {
        // Short entries store half the offset: 150 stands for byte 300.
        start = 2u * u16(loca_ + entry);
        end = 2u * u16(loca_ + entry + 2);
    }
    // Equal offsets mean a glyph without an outline, such as a blank.
    return start < end && end <= glyf_length_;
}

std::vector<std::uint16_t> TrueTypeGlyphs::components(std::uint16_t glyph) const
{
    std::vector<std::uint16_t> out;
    if (data_ != nullptr) {
        collect(glyph, 0, out);
    }
    return out;
}

void TrueTypeGlyphs::collect(std::uint16_t glyph, int depth, std::vector<std::uint16_t>& out) const
{
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (depth >= MAX_DEPTH || !glyph_range(glyph, start, end) || end - start < 10) {
        return;
    }
    const std::uint64_t base = glyf_ + static_cast<std::uint64_t>(start);
    // A negative contour count marks a composite; its component records follow the 10-byte glyph
    // header.
    if (static_cast<std::int16_t>(u16(base)) >= 0) {
        return;  // a simple glyph
    }
    std::uint64_t at = base + 10;
    const std::uint64_t limit = glyf_ + static_cast<std::uint64_t>(end);
    std::uint16_t flags = MORE_COMPONENTS;
    while ((flags & MORE_COMPONENTS) != 0 && at + 4 <= limit) {
        flags = u16(at);
        const std::uint16_t part = u16(at + 2);
        // The record length depends on the flags: 0x0029 has word arguments and one scale, so 4 +
        // 4 + 2 = 10 bytes to the next record.
        at += 4 + ((flags & ARGS_ARE_WORDS) != 0 ? 4 : 2);
        if ((flags & HAVE_SCALE) != 0) {
            at += 2;
        } else if ((flags & HAVE_XY_SCALE) != 0) {
            at += 4;
        } else if ((flags & HAVE_TWO_BY_TWO) != 0) {
            at += 8;
        }
        // The result list also serves as the visited set, so a shared part is listed and followed
        // once.
        if (std::find(out.begin(), out.end(), part) == out.end()) {
            out.push_back(part);
            collect(part, depth + 1, out);
        }
    }
}

}  // namespace tarvo
