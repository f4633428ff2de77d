/*
 * Shows why a certificate is not trusted, with its details, and returns one of three choices. The
 * constructor builds the widgets from a table and fills the value labels from the description.
 * Each button goes through choose(), which records the choice and closes the dialog.
 * askAboutUntrustedCertificate() then reads the choice if the dialog was accepted. Loading a CA
 * file is only reported as a choice here; the caller opens chooseAuthorityFile() afterwards.
 */
#include "untrusted_certificate_window.h"

#include <resources/pictures.h>

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

using namespace Control;

// Each shown value: its label's name, the description that names it, its caption's name.
struct Shown {
    // The row's name in makeTable(), used as the key into m_controls.
    QString label;
    QString description;
};
// The order must match that of texts in the constructor, which pairs the two by index: entry 3,
// lblValid, receives description.valid.
const Shown shown[] = {
    {u"lblProblem"_s, u"Problem"_s},
    {u"lblSubject"_s, u"Subject"_s},
    {u"lblIssuer"_s, u"Issuer"_s},
    {u"lblValid"_s, u"Valid"_s},
    {u"lblFingerprint"_s, u"SHA-256 fingerprint"_s},
};

// The fingerprint has a line to itself below its caption, 10560 twips wide against 8400 for the
// other values, as a SHA-256 value takes 64 hex digits. The buttons stand 120 apart: 3840 + 2400 +
// 120 = 6360, and 6360 + 2400 + 120 = 8880.
WindowTable makeTable()
{
    // Name, place (left, top, width, height in twips), initial content, focus order.
    // clang-format off
    return WindowTable{
        .name = u"frmUntrustedCertificate"_s,
        .caption = u"Untrusted certificate"_s,
        .clientArea = {10800, 4800},
        .controls = {
            label(u"lblProblemCaption"_s, {120, 120, 2100, 375}, u"Problem:"_s, 0),
            label(u"lblProblem"_s, {2280, 120, 8400, 1110}, {}, 1),
            label(u"lblSubjectCaption"_s, {120, 1320, 2100, 375}, u"Subject:"_s, 2),
            label(u"lblSubject"_s, {2280, 1320, 8400, 615}, {}, 3),
            label(u"lblIssuerCaption"_s, {120, 2010, 2100, 375}, u"Issuer:"_s, 4),
            label(u"lblIssuer"_s, {2280, 2010, 8400, 615}, {}, 5),
            label(u"lblValidCaption"_s, {120, 2700, 2100, 375}, u"Valid:"_s, 6),
            label(u"lblValid"_s, {2280, 2700, 8400, 375}, {}, 7),
            label(u"lblFingerprintCaption"_s, {120, 3150, 10560, 375}, u"SHA-256 fingerprint:"_s, 8),
            label(u"lblFingerprint"_s, {120, 3480, 10560, 375}, {}, 9),
            pushButton(u"cmdTrust"_s, {3840, 4140, 2400, 495}, u"Trust for this run"_s, 10),
            pushButton(u"cmdLoadCa"_s, {6360, 4140, 2400, 495}, u"Load CA file..."_s, 11),
            pushButton(u"cmdCancel"_s, {8880, 4140, 1800, 495}, u"Cancel"_s, 12),
        },
        .icon = {Pictures::programIconName, Pictures::programIcon},
    };
    // clang-format on
}

} // namespace

const WindowTable& UntrustedCertificateWindow::table()
{
    // Built on the first call and kept, so the returned reference stays valid while the program
    // runs.
    static const WindowTable table = makeTable();
    return table;
}

UntrustedCertificateWindow::UntrustedCertificateWindow(const CertificateDescription& description,
                                                       QWidget* parent)
    : QDialog(parent), m_controls(buildWindow(*this, table()))
{
    setModal(true);
    const QString texts[] = {description.problems.join(u'\n'), description.subject,
                             description.issuer, description.valid, description.sha256Fingerprint};
    // The count comes from shown, so a new entry there needs its text in texts as well, or the
    // loop reads past the end of that array.
    for (qsizetype i = 0; i < qsizetype(std::size(shown)); ++i) {
        auto* label = static_cast<QLabel*>(m_controls.value(shown[i].label));
        label->setAccessibleDescription(shown[i].description);
        label->setText(texts[i]); // also its accessible name
        // Lets the user select a value, such as the fingerprint, to copy or compare it.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* cancel = static_cast<QPushButton*>(m_controls.value(u"cmdCancel"_s));
    // The safe answer is the one Return gives.
    cancel->setDefault(true);
    // The default alone is not enough: in a QDialog a focused push button takes over Return, so
    // the focus has to start here too.
    cancel->setFocus();
    connect(static_cast<QPushButton*>(m_controls.value(u"cmdTrust"_s)), &QPushButton::clicked, this,
            [this] { choose(Choice::TrustForThisRun); });
    connect(static_cast<QPushButton*>(m_controls.value(u"cmdLoadCa"_s)), &QPushButton::clicked,
            this, [this] { choose(Choice::LoadCaFile); });
    connect(cancel, &QPushButton::clicked, this, [this] { choose(Choice::Cancel); });
}

void UntrustedCertificateWindow::choose(Choice choice)
{
    // Stored before the dialog closes, so that code run by the closing already sees the new
    // choice.
    m_choice = choice;
    if (choice == Choice::Cancel) {
        reject();
    } else {
        accept();
    }
}

UntrustedCertificateWindow::Choice
askAboutUntrustedCertificate(const CertificateDescription& description, QWidget* parent)
{
    UntrustedCertificateWindow window(description, parent);
    // Escape and the window's close button reject it: a cancel.
    return window.exec() == QDialog::Accepted ? window.choice()
                                              : UntrustedCertificateWindow::Choice::Cancel;
}

QString chooseAuthorityFile(QWidget* parent)
{
    return QFileDialog::getOpenFileName(
        parent, u"Load CA file"_s, {},
        u"Certificate authorities (*.pem *.crt *.cer *.der);;All files (*)"_s);
}
