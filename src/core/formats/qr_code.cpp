/*
 * Turns a text into a QR symbol with libqrencode and renders it as a grey image or as PNG bytes.
 * The calls nest: qr_png uses qr_image, which uses encode_qr, so a QrCodeError from encoding
 * passes through all three. No state is kept between calls.
 */
#include "core/formats/qr_code.h"

#include <QBuffer>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <qrencode.h>

namespace tarvo {

namespace {
// Extended Channel Interpretation number of UTF-8.
constexpr unsigned ECI_UTF8 = 26;
}  // namespace

QrMatrix encode_qr(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) {
        throw QrCodeError(QStringLiteral("empty text for a QR code"));
    }
    // Version 0 lets the encoder pick the smallest version that holds the data.
    std::unique_ptr<QRinput, void (*)(QRinput*)> input(QRinput_new2(0, QR_ECLEVEL_M), QRinput_free);
    if (!input) {
        throw QrCodeError(QStringLiteral("QR code could not be made"));
    }
    // Readers guess the character set of 8-bit data; beyond ASCII the symbol says it is UTF-8,
    // so that a name such as 螺丝 is read back as written and not as Shift JIS.
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // The header must be appended before the data, because it applies to the bytes that follow it.
    if (!ascii && QRinput_appendECIheader(input.get(), ECI_UTF8) != 0) {
        throw QrCodeError(QStringLiteral("QR code could not be made"));
    }
    // The length counts UTF-8 bytes, not characters: 螺丝 goes in as 6.
    if (QRinput_append(input.get(), QR_MODE_8, bytes.size(), reinterpret_cast<const unsigned char*>(bytes.constData()))
        != 0) {
        throw QrCodeError(QStringLiteral("QR code could not be made"));
    }
    // Cleared first, so that an ERANGE left by an earlier call is not taken for a text that is too
    // long.
    errno = 0;
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeInput(input.get()), QRcode_free);
    if (!code) {
        if (errno == ERANGE) {
            throw QrCodeError(QStringLiteral("text too long for a QR code (%1 bytes)").arg(bytes.size()));
        }
        throw QrCodeError(QStringLiteral("QR code could not be made"));
    }
    QrMatrix m;
    m.version = code->version;
    m.size = code->width;
    m.dark.resize(static_cast<std::size_t>(m.size) * static_cast<std::size_t>(m.size));
    for (std::size_t i = 0; i < m.dark.size(); ++i) {
        // Bit 0 is the colour of the module; the higher bits tell its role in the symbol and must
        // be masked off.
        m.dark[i] = (code->data[i] & 1) != 0;
    }
    return m;
}

QImage qr_image(const QString& text, int module_px, int quiet_modules)
{
    const QrMatrix m = encode_qr(text);
    // A 21-module symbol with 4 quiet modules at 10 pixels gives (21 + 8) * 10 = 290 pixels.
    const int side = (m.size + 2 * quiet_modules) * module_px;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < m.size; ++y) {
        for (int x = 0; x < m.size; ++x) {
            if (!m.at(x, y)) {
                continue;
            }
            const int px = (x + quiet_modules) * module_px;
            const int py = (y + quiet_modules) * module_px;
            for (int row = py; row < py + module_px; ++row) {
                // Each row is fetched by scanLine because QImage pads rows to 4 bytes: 290 pixels
                // take 292.
                std::fill_n(image.scanLine(row) + px, module_px, uchar(0));
            }
        }
    }
    return image;
}

QByteArray qr_png(const QString& text, int module_px, int quiet_modules)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!qr_image(text, module_px, quiet_modules).save(&buffer, "PNG")) {
        throw QrCodeError(QStringLiteral("QR image could not be written"));
    }
    return png;
}

}  // namespace tarvo
