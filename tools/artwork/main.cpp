// kv9artwork: draws the pictures of the KV-9 Ultra emulator and writes them
// into the images folder of the source tree, where they are committed and
// compiled in as resources. It is run by hand after a change to the artwork,
// never as part of the build.

#include "AppIcon.h"
#include "Faceplate.h"
#include "FaceplateKeys.h"
#include "IcoFile.h"
#include "LcdIcons.h"
#include "Legend.h"

#include <OutputFile.h>

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream& Out()
{
    // One stream serves all callers, so there is a single text buffer for the standard output.
    // Callers end their lines with Qt::endl, which also flushes it.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& Err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Returns false in every case, so that a caller can report a problem and give up in one return
// statement.
bool Fail(const QString& message)
{
    Err() << "kv9artwork: " << message << Qt::endl;
    return false;
}

bool SaveImage(const QImage& image, const QString& path, const char* format)
{
    // The picture is encoded in memory first, so an encoding error is reported before the file at
    // path is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Smallest PNG files; the setting means nothing to the bitmap writer.
    writer.setQuality(0);
    if (!writer.write(image))
        return Fail(QStringLiteral("cannot write \"%1\": %2").arg(path, writer.errorString()));
    QString error;
    if (!outputfile::WriteFile(path, bytes, &error))
        return Fail(QStringLiteral("cannot write \"%1\": %2").arg(path, error));
    Out() << path << Qt::endl;
    return true;
}

bool MakeFolder(const QString& path)
{
    // mkpath creates missing parent folders too and also succeeds when the folder already exists,
    // so repeated runs into the same place work.
    if (QDir().mkpath(path))
        return true;
    return Fail(QStringLiteral("cannot create the folder \"%1\"").arg(path));
}

bool FontsPresent()
{
    // QFontInfo describes the font that was actually matched, not the one asked for, so a
    // substitute for a missing face shows up in its family name or weight.
    const QFontInfo regular(kv9art::LegendFont(20, false));
    const QFontInfo bold(kv9art::LegendFont(20, true));
    if (regular.family() != QStringLiteral("DejaVu Sans") || !bold.bold())
        return Fail(QStringLiteral("the font \"DejaVu Sans\" (regular and bold) is not installed; "
                                   "install the package fonts-dejavu-core"));
    // The face may be installed and still lack characters the legends use; LegendFont turns font
    // merging off, so no other font would fill them in.
    const QString missing = kv9art::MissingLegendGlyphs();
    if (!missing.isEmpty())
        return Fail(QStringLiteral("the font \"DejaVu Sans\" lacks the legend characters \"%1\"")
                        .arg(missing));
    return true;
}

// Writes the pictures in order and stops at the first failure; files written before it stay in
// place. The LCD pictures come first because the faceplate and the preview are drawn from them.
bool WriteArtwork(const QString& outputDir, const QString& previewDir)
{
    const QDir out(outputDir);
    const QString iconDir = out.filePath(QStringLiteral("Images/icon"));
    if (!MakeFolder(iconDir))
        return false;

    // Indexed like kLcdPictureFiles, so that a picture and its file name share one number.
    QImage pictures[kLcdPictureFileCount];
    for (int i = 0; i < kLcdPictureFileCount; ++i) {
        pictures[i] = kv9art::DrawLcdPicture(i);
        const QString path = QDir(iconDir).filePath(QString::fromLatin1(kLcdPictureFiles[i].file));
        // The bitmap writer stores 24 bits per pixel for a picture without alpha.
        if (!SaveImage(pictures[i].convertToFormat(QImage::Format_RGB32), path, "bmp"))
            return false;
    }

    const QImage faceplate = kv9art::DrawFaceplate(pictures);
    if (!SaveImage(faceplate, out.filePath(QStringLiteral("Images/Emu.png")), "png"))
        return false;

    // The preview sheet below picks these by position, so their order must stay 16, 32, 48.
    const QVector<QImage> icons = {kv9art::DrawAppIcon(16), kv9art::DrawAppIcon(32),
                                   kv9art::DrawAppIcon(48)};
    const QString icoPath = out.filePath(QStringLiteral("KV-9 Ultra.ico"));
    QString error;
    if (!kv9art::WriteIcoFile(icoPath, icons, &error))
        return Fail(QStringLiteral("cannot write \"%1\": %2").arg(icoPath, error));
    Out() << icoPath << Qt::endl;

    // The desktop's icon, installed into the hicolor theme.
    const QString appIconDir = out.filePath(QStringLiteral("appicon"));
    if (!MakeFolder(appIconDir))
        return false;
    for (int size : kv9art::kThemeIconSizes)
        if (!SaveImage(kv9art::DrawAppIcon(size),
                       QDir(appIconDir).filePath(QStringLiteral("kv9emu-%1.png").arg(size)), "png"))
            return false;

    // No preview folder means that the artwork is complete at this point, which counts as success.
    if (previewDir.isEmpty())
        return true;
    // Pictures for looking at the artwork as the window first shows it.
    const QDir preview(previewDir);
    if (!MakeFolder(previewDir))
        return false;
    // Scale from the faceplate's full height to 671 pixels. The LCD canvas is reduced by the same
    // ratio, so both previews match in size; adding 0.5 before the cut to int rounds to the
    // nearest pixel.
    const double startRatio = 671.0 / kv9art::kFaceplateHeight;
    const QImage lcd = kv9art::DrawLcdPreview(pictures);
    const QImage small =
        lcd.scaled(int(startRatio * lcd.width() + 0.5), int(startRatio * lcd.height() + 0.5),
                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Holds the icons side by side, 8 pixels apart with 4 at the edges: 4 + 16 + 8 + 32 + 8 + 48 +
    // 4 = 120. Their tops at 20, 12 and 4 centre all three on row 28.
    QImage icoSheet(120, 56, QImage::Format_ARGB32);
    icoSheet.fill(Qt::white);
    {
        // The inner block destroys the painter, and so ends the painting, before the sheet is
        // saved.
        QPainter painter(&icoSheet);
        painter.drawImage(4, 20, icons[0]);
        painter.drawImage(28, 12, icons[1]);
        painter.drawImage(68, 4, icons[2]);
    }
    // The chain stops at the first picture that cannot be saved.
    return SaveImage(faceplate.scaled(int(startRatio * kv9art::kFaceplateWidth + 0.5), 671,
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                     preview.filePath(QStringLiteral("faceplate-start-size.png")), "png") &&
           SaveImage(lcd, preview.filePath(QStringLiteral("lcd-all-on.png")), "png") &&
           SaveImage(small, preview.filePath(QStringLiteral("lcd-all-on-start-size.png")), "png") &&
           SaveImage(icoSheet, preview.filePath(QStringLiteral("app-icon.png")), "png");
}

} // namespace

int main(int argc, char* argv[])
{
    // The generator never opens a window; drawing offscreen also keeps the
    // font rendering independent of the desktop's settings.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is built, so the variable has to be set
    // before. The font checks and text drawing below need the object to exist.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("kv9artwork"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws the KV-9 Ultra faceplate (Images/Emu.png), the 19 LCD pictures (Images/icon/) and "
        "the window icon (\"KV-9 Ultra.ico\") and the desktop icons (appicon/kv9emu-SIZE.png) "
        "into the images folder."));
    parser.addHelpOption();
    const QCommandLineOption outputOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("The images folder to write into (default: the current folder)."),
        QStringLiteral("dir"), QStringLiteral("."));
    const QCommandLineOption previewOption(
        {QStringLiteral("p"), QStringLiteral("preview")},
        QStringLiteral("Also write preview pictures into <dir>: the faceplate at the start size "
                       "and the LCD canvas with every icon on."),
        QStringLiteral("dir"));
    parser.addOption(outputOption);
    parser.addOption(previewOption);
    // Ends the program itself after --help or an unknown option, so the code below sees parsed
    // options only.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        Fail(QStringLiteral("unexpected argument \"%1\"; see --help")
                 .arg(parser.positionalArguments().first()));
        // Exit code 2 marks a wrong command line, 1 a missing font or a failed write.
        return 2;
    }
    // Checked before anything is written, so a missing font leaves the existing pictures as they
    // are.
    if (!FontsPresent())
        return 1;
    return WriteArtwork(parser.value(outputOption), parser.value(previewOption)) ? 0 : 1;
}
