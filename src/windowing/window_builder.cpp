#include "window_builder.h"

#include "caption_size.h"
#include "picture_button.h"
#include "picture_files_icon.h"
#include "text_area.h"

#include <textview/line_view.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Return and Enter press the button that has the focus, as Space does. Outside a dialog Qt's
// buttons do that only when they are auto-default, which also lets the style mark the focused
// one as the one Return presses; Return elsewhere presses no button.
void pressedByReturn(QPushButton* button)
{
    button->setAutoDefault(true);
}

QWidget* createControl(const ControlRow& control, QWidget* parent)
{
    switch (control.kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(control.content, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        return label;
    }
    case ControlKind::LineView: {
        auto* box = new LineView(parent);
        box->setText(control.content);
        return box;
    }
    case ControlKind::TextArea: {
        auto* box = new TextArea(parent);
        box->setText(control.content);
        return box;
    }
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(control.content, parent);
        box->setChecked(control.checked);
        return box;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(control.content, parent);
        pressedByReturn(button);
        return button;
    }
    case ControlKind::PictureButton: {
        auto* button = new PictureButton(QPixmap(control.content), QPixmap(control.pressedPicture),
                                         QPixmap(control.disabledPicture), parent);
        if (!control.largerPicture.isEmpty()) {
            button->setLargerPicture(QPixmap(control.largerPicture));
        }
        pressedByReturn(button);
        return button;
    }
    case ControlKind::PictureFrame: {
        // Shown unscaled from the top left corner, as the picture is.
        auto* frame = new QLabel(parent);
        frame->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        frame->setPixmap(QPixmap(control.content));
        return frame;
    }
    case ControlKind::List: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        return list;
    }
    case ControlKind::ReadOnlyText: {
        // The program's own box: a text of any size shows at once, one long line included.
        auto* text = new TextArea(parent);
        text->setReadOnly(true);
        return text;
    }
    case ControlKind::PasswordBox: {
        // Qt's line edit: assistive technology meets it as a password box and never reads
        // its text, and its copy and drag are off.
        auto* box = new QLineEdit(parent);
        box->setEchoMode(QLineEdit::Password);
        return box;
    }
    case ControlKind::ComboBox:
        return new QComboBox(parent);
    }
    return nullptr;
}

// The kinds of control whose text is a caption drawn in the window's caption size.
bool hasCaption(ControlKind kind)
{
    return kind == ControlKind::Label || kind == ControlKind::CheckBox ||
           kind == ControlKind::PushButton;
}

// A one-line box keeps its place and size; its font gives way where the window's is too tall
// for it, so that its line shows whole (the commas of "a,b" not cut to dots).
void fitLine(LineView* box)
{
    // Never below this: a box too small even for it cuts its line instead.
    constexpr qreal smallestPointSize = 6.0;
    const int room = box->height() - 2 * box->frameWidth();
    QFont font = box->font();
    qreal size = font.pointSizeF();
    if (size <= 0) {
        return; // a font in pixels is the caller's choice
    }
    const auto tall = [&] { return std::ceil(QFontMetricsF(font, box).lineSpacing()) > room; };
    if (!tall()) {
        return;
    }
    while (tall() && size > smallestPointSize) {
        size = std::max(smallestPointSize, size - 0.25);
        font.setPointSizeF(size);
    }
    box->setFont(font);
}

bool takesFocus(ControlKind kind)
{
    return kind != ControlKind::Label && kind != ControlKind::PictureFrame;
}

} // namespace

QIcon windowIcon(const WindowIcon& icon)
{
    const QIcon pictures = pictureFilesIcon(icon.pictures);
    return icon.themeName.isEmpty() ? pictures : QIcon::fromTheme(icon.themeName, pictures);
}

QWidget* focusTarget(QWidget* control)
{
    return control->focusProxy() != nullptr ? control->focusProxy() : control;
}

Controls buildWindow(QWidget& window, const WindowTable& table)
{
    window.setObjectName(table.name);
    window.setWindowTitle(table.caption);
    if (!table.icon.themeName.isEmpty() || !table.icon.pictures.isEmpty()) {
        window.setWindowIcon(windowIcon(table.icon));
    }
    window.resize(table.clientArea.toPixels());

    Controls controls;
    QList<QWidget*> captions;
    for (const ControlRow& control : table.controls) {
        QWidget* widget = createControl(control, &window);
        widget->setObjectName(control.name);
        widget->setGeometry(control.place.toPixels());
        if (hasCaption(control.kind)) {
            captions.append(widget);
        }
        if (control.kind == ControlKind::LineView) {
            fitLine(static_cast<LineView*>(widget));
        }
        if (!control.accessibleName.isEmpty()) {
            focusTarget(widget)->setAccessibleName(control.accessibleName);
        }
        controls.insert(control.name, widget);
    }
    // The places are fixed in twips, the font is the system's: the captions are drawn in one
    // size, the largest at which all of them fit.
    shareCaptionSize(captions);

    for (const ControlRow& control : table.controls) {
        if (control.buddy.isEmpty()) {
            continue;
        }
        auto* label = static_cast<QLabel*>(controls.value(control.name));
        QWidget* named = controls.value(control.buddy);
        Q_ASSERT(named != nullptr);
        // The label points at the box and the box is named by the label, for assistive
        // technology.
        label->setBuddy(named);
        focusTarget(named)->setAccessibleName(control.content);
    }

    QList<const ControlRow*> chain;
    for (const ControlRow& control : table.controls) {
        if (takesFocus(control.kind)) {
            chain.append(&control);
        }
    }
    std::stable_sort(chain.begin(), chain.end(), [](const ControlRow* a, const ControlRow* b) {
        return a->focusOrder < b->focusOrder;
    });
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(controls.value(chain[i - 1]->name), controls.value(chain[i]->name));
    }
    return controls;
}
