// The floor of the window's memory and start-up: a widgets application on
// the same Qt libraries that shows one picture of the window's start size
// (306 x 671) and does nothing else.
#include <QApplication>
#include <QLabel>
#include <QPixmap>

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication application(argc, argv);
    QPixmap picture(306, 671);
    picture.fill(Qt::darkGray);
    QLabel window;
    window.setPixmap(picture);
    window.setWindowTitle(QStringLiteral("floor"));
    window.show();
    return application.exec();
}
