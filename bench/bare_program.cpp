// The baseline for start-up: a bare Qt Widgets program that greets with one message box and
// then shows a window of the main window's size holding the same kinds of controls in the same
// places (twips / 15 = pixels at 96 dpi).

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// Integer division drops any remainder, and the last two values are a width and a height, not a
// corner: twips(120, 1200, 855, 375) becomes a 57 by 25 pixel rectangle at 8, 80.
QRect twips(int left, int top, int width, int height)
{
    return {left / 15, top / 15, width / 15, height / 15};
}

// The window goes in as the last constructor argument, so Control needs a constructor that ends
// with its parent. As the parent, the window owns the control and deletes it, which is why a raw
// pointer is returned and callers may ignore it.
template <typename Control, typename... Args>
Control* place(QWidget* window, QRect at, Args&&... args)
{
    auto* control = new Control(std::forward<Args>(args)..., window);
    // No layout manages the window, so the control stays exactly where this puts it.
    control->setGeometry(at);
    return control;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMessageBox box(QMessageBox::NoIcon, u"Ws Cliente"_s,
                    u"Have a nice Day, Talven Mirosk From Mexico."_s, QMessageBox::Ok);
    // Blocks in its own event loop until the box is dismissed; the window below is not built
    // before that.
    box.exec();

    QWidget window;
    window.setWindowTitle(u"Ws Cliente"_s);
    // Gives 938 by 721 pixels.
    window.resize(14070 / 15, 10815 / 15);
    const QIcon question = window.style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    place<QLabel>(&window, twips(240, 120, 9375, 375),
                  u"This App can test a Web services and get the response quickly "_s);
    const struct {
        QString label;
        QRect labelAt;
        QRect boxAt;
        bool help;
    } lines[] = {
        {u"URL Ws:"_s, twips(120, 1200, 855, 375), twips(1440, 1080, 11775, 375), true},
        {u"Soap Action"_s, twips(120, 1680, 1095, 375), twips(1440, 1680, 11775, 375), true},
        {u"Fields to search"_s, twips(120, 2160, 975, 375), twips(1440, 2160, 11775, 375), false},
        {u"Input Values"_s, twips(120, 2640, 855, 495), twips(1440, 2640, 11775, 375), false},
    };
    // In twips, and advanced only by lines that have a help button: the first lands at 960 (64
    // px), the second at 1560 (104 px).
    int helpTop = 960;
    for (const auto& line : lines) {
        place<QLabel>(&window, line.labelAt, line.label);
        place<QLineEdit>(&window, line.boxAt, u"THE WEB SERVICE ADDRESS"_s);
        if (line.help) {
            place<QPushButton>(&window, twips(13320, helpTop, 615, 615), question, QString());
            helpTop += 600;
        }
    }
    place<QLabel>(&window, twips(120, 3240, 1335, 375), u"XML Request"_s);
    place<QPlainTextEdit>(&window, twips(1440, 3120, 11775, 2535));
    place<QPushButton>(&window, twips(13320, 3120, 615, 615), question, QString());
    place<QCheckBox>(&window, twips(120, 3840, 1335, 255), u"String Inputs?"_s)->setChecked(true);
    place<QLabel>(&window, twips(120, 5880, 1215, 375), u"XML response"_s);
    place<QPlainTextEdit>(&window, twips(1440, 5760, 11775, 2535), u"waiting...\n"_s);
    place<QLabel>(&window, twips(240, 8760, 1095, 375), u"Result:"_s);
    place<QPlainTextEdit>(&window, twips(1440, 8520, 11775, 855), u"waiting..."_s);
    place<QPushButton>(&window, twips(1440, 9480, 2295, 735), u"Get It!!"_s);
    // Comes after the controls are placed, because showing a parent also shows the children it
    // already has, while children added to a visible window stay hidden until shown themselves.
    window.show();
    return QApplication::exec();
}
