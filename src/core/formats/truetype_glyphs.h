#pragma once
// Reads which glyphs a composite TrueType glyph is built from. The PDF writer embeds only the
// glyphs it was asked for and misses the parts of composite ones (many CJK characters, accented
// letters), which then print blank; the canvas marks those parts as used with this.

#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

namespace tarvo {

class TrueTypeGlyphs {
public:
    // A font file (a .ttc collection is read at the given face). An unreadable or malformed
    // file gives no components for any glyph.
    TrueTypeGlyphs(const QString& path, int face_index);

    // Every glyph the glyph is composed of, directly or through nested composites; empty for a
    // simple glyph.
    std::vector<std::uint16_t> components(std::uint16_t glyph) const;

private:
    void collect(std::uint16_t glyph, int depth, std::vector<std::uint16_t>& out) const;
    bool glyph_range(std::uint16_t glyph, std::uint32_t& start, std::uint32_t& end) const;
    std::uint16_t u16(std::uint64_t at) const;
    std::uint32_t u32(std::uint64_t at) const;

    QFile file_;
    const uchar* data_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint32_t glyf_ = 0;
    std::uint32_t glyf_length_ = 0;
    std::uint32_t loca_ = 0;
    std::uint32_t loca_length_ = 0;
    bool long_offsets_ = false;
};

}  // namespace tarvo
