// The baseline for start-up: a bare Qt Widgets program that shows one message box.

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Ws Cliente"),
                    QStringLiteral("Have a nice Day, Talven Mirosk From Mexico."), QMessageBox::Ok);
    return box.exec();
}
