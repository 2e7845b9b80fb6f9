#pragma once
// QR codes (ISO/IEC 18004) of a text: UTF-8 bytes in 8-bit mode, error correction level M, the
// smallest version that holds them; black modules on white.

#include "core/base/error.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace tarvo {

class QrCodeError : public Error {
public:
    using Error::Error;
};

struct QrMatrix {
    int version = 0;
    int size = 0;            // modules per side, without the quiet zone
    std::vector<bool> dark;  // row by row

    bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

// Throws QrCodeError when the text is too long for any version.
QrMatrix encode_qr(const QString& text);

// The symbol as an 8-bit grey image: every module module_px × module_px pixels, with a white
// border of quiet_modules modules around it.
QImage qr_image(const QString& text, int module_px, int quiet_modules);
QByteArray qr_png(const QString& text, int module_px, int quiet_modules);

}  // namespace tarvo
