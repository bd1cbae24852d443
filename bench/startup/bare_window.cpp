#include <QApplication>
#include <QWidget>

// The least a Qt Widgets program does before its first frame: one window, shown.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("bareWindow"));
    window.resize(1280, 720);
    window.show();
    return application.exec();
}
