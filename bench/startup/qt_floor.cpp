// The floor of a program linked to the runner's Qt libraries: the core
// application made and its arguments read, as kv9run's start does, then
// the exit. A QImage keeps QtGui linked in.
#include <QCoreApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kv9qtfloor"));
    const QStringList arguments = QCoreApplication::arguments();
    const QImage image(1, 1, QImage::Format_RGB32);
    return arguments.isEmpty() || image.isNull() ? 1 : 0;
}
