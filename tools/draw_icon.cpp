// Draws the program's icon (the same shapes as data/icons/rs.tarvo.ims.svg) into PNG files of
// the sizes the desktop wants: draw_icon OUTPUT_DIR
// The PNGs are kept in the repository; run this again after changing the SVG.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>

namespace {

void polygon(QPainter& painter, const char* colour, std::initializer_list<QPointF> points, double opacity = 1.0)
{
    painter.setOpacity(opacity);
    painter.setBrush(QColor(QLatin1String(colour)));
    painter.drawPolygon(QPolygonF(QVector<QPointF>(points)));
    painter.setOpacity(1.0);
}

QImage draw(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 256.0, size / 256.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#2c3e50")));
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
    polygon(painter, "#3498db", {{128, 44}, {208, 84}, {128, 124}, {48, 84}});
    polygon(painter, "#2980b9", {{48, 96}, {122, 133}, {122, 214}, {48, 176}});
    polygon(painter, "#1f6fa5", {{208, 96}, {134, 133}, {134, 214}, {208, 176}});
    polygon(painter, "#ecf0f1", {{88, 64}, {168, 104}, {168, 130}, {154, 124}, {154, 111}, {74, 71}}, 0.85);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int size : {48, 64, 128, 256}) {
        if (!draw(size).save(out.filePath(QStringLiteral("rs.tarvo.ims-%1.png").arg(size)))) {
            return 1;
        }
    }
    return 0;
}
