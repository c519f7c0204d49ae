// The check that keeps damaged PNG files away from libpng: whole files pass, every kind of
// damage that libpng would complain about is caught.

#include "common/pngfile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>
#include <QTest>

namespace {

// A real PNG as Qt writes it (the feed writer's encoder), with a little noise so that the image
// data spans some bytes.
QByteArray intact()
{
    QImage image(24, 24, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 10, y * 10, (x * y) % 255, 200));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// `data` with the byte at `at` (from the end when negative) changed.
QByteArray flipped(QByteArray data, qsizetype at)
{
    const qsizetype index = at < 0 ? data.size() + at : at;
    data[index] = char(data.at(index) ^ 0x5a);
    return data;
}

// `data` without the chunk of `type`.
QByteArray without(const QByteArray &data, const QByteArray &type)
{
    const qsizetype at = data.indexOf(type) - 4;
    const auto length = qFromBigEndian<quint32>(data.constData() + at);
    return data.left(at) + data.mid(at + 12 + length);
}

} // namespace

class TestPngFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isIntact_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("intact");

        const QByteArray png = intact();
        const qsizetype imageData = png.indexOf("IDAT") + 10;
        QTest::newRow("as written") << png << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("other bytes") << QByteArray("not a png at all") << false;
        QTest::newRow("signature only") << png.left(8) << false;
        QTest::newRow("cut in the middle") << png.left(png.size() / 2) << false;
        QTest::newRow("cut before the end chunk") << png.left(png.size() - 12) << false;
        QTest::newRow("cut inside a CRC") << png.left(png.size() - 2) << false;
        QTest::newRow("damaged header") << flipped(png, 20) << false;
        QTest::newRow("damaged header CRC") << flipped(png, 30) << false;
        QTest::newRow("damaged image data") << flipped(png, imageData) << false;
        QTest::newRow("damaged signature") << flipped(png, 1) << false;
        QTest::newRow("bytes after the end") << png + QByteArray("tail") << false;
        QTest::newRow("no image data") << without(png, "IDAT") << false;
        QTest::newRow("no header") << without(png, "IHDR") << false;
        QTest::newRow("length beyond the file")
            << png.left(8) + QByteArray::fromHex("7fffffff") + png.mid(12) << false;
    }

    void isIntact()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, intact);
        QCOMPARE(PngFile::isIntact(data), intact);
    }
};

QTEST_MAIN(TestPngFile)
#include "tst_pngfile.moc"
