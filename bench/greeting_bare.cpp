// The baseline for start-up: a bare Qt Widgets program that shows one message box.

#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMessageBox box(QMessageBox::NoIcon, u"Ws Cliente"_s,
                    u"Have a nice Day, Talven Mirosk From Mexico."_s, QMessageBox::Ok);
    return box.exec();
}
