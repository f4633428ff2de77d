/*
 * Runs the modal dialog that asks for a client certificate, its key and its passphrase. The layout
 * is a table of rows that buildWindow() turns into the widgets of m_controls, and the rest of the
 * code finds each widget again by its row's name. askForClientCertificate() goes through the whole
 * course: construct, exec(), and takeFiles() once the user has accepted. File names are handed
 * over as they stand in the boxes, so a wrong one comes to light in the caller.
 */
#include "client_certificate_window.h"

#include <resources/pictures.h>
#include <textview/line_view.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

using namespace Control;

// The right-hand buttons end at 7020 + 1260 = 8280 twips, which leaves a margin of 120 in the
// width of 8400. A box and its button share a middle line: 840 + 375 / 2 and 810 + 435 / 2 are
// both 1027.5. The constructor, browse() and takeFiles() look the rows up by name, so renaming one
// means changing it there too.
WindowTable makeTable()
{
    // Name, place (left, top, width, height in twips), initial content, focus order.
    // clang-format off
    return WindowTable{
        .name = u"frmClientCertificate"_s,
        .caption = u"Client certificate"_s,
        .clientArea = {8400, 3300},
        .controls = {
            label(u"lblRequest"_s, {120, 120, 8160, 615}, {}, 0),
            label(u"lblCertificate"_s, {120, 900, 1800, 375}, u"Certificate file"_s, 1, u"txtCertificate"_s),
            lineView(u"txtCertificate"_s, {1980, 840, 4920, 375}, {}, 2),
            pushButton(u"cmdBrowseCertificate"_s, {7020, 810, 1260, 435}, u"Browse..."_s, 3),
            label(u"lblKey"_s, {120, 1440, 1800, 375}, u"Key file"_s, 4, u"txtKey"_s),
            lineView(u"txtKey"_s, {1980, 1380, 4920, 375}, {}, 5),
            pushButton(u"cmdBrowseKey"_s, {7020, 1350, 1260, 435}, u"Browse..."_s, 6),
            label(u"lblPassphrase"_s, {120, 1980, 1800, 375}, u"Passphrase"_s, 7, u"txtPassphrase"_s),
            passwordBox(u"txtPassphrase"_s, {1980, 1920, 4920, 375}, 8),
            pushButton(u"cmdUse"_s, {5700, 2640, 1260, 495}, u"Use"_s, 9),
            pushButton(u"cmdCancel"_s, {7020, 2640, 1260, 495}, u"Cancel"_s, 10),
        },
        .icon = {Pictures::programIconName, Pictures::programIcon},
    };
    // clang-format on
}

} // namespace

const WindowTable& ClientCertificateWindow::table()
{
    static const WindowTable table = makeTable();
    return table;
}

QString ClientCertificateWindow::requestText(const QString& place, const QString& refusal)
{
    // The refusal is joined on after arg() has run, so a "%1" inside it stays as it is. With the
    // place "host:443" and the refusal "Wrong passphrase." the result is "Wrong passphrase.
    // host:443 asks for a client certificate."
    const QString asks = u"%1 asks for a client certificate."_s.arg(place);
    return refusal.isEmpty() ? asks : refusal + u' ' + asks;
}

ClientCertificateWindow::ClientCertificateWindow(const QString& place, const QString& refusal,
                                                 QWidget* parent)
    : QDialog(parent), m_controls(buildWindow(*this, table()))
{
    setModal(true);
    // The cast is not checked at run time: the row of this name must stay a label.
    auto* request = static_cast<QLabel*>(m_controls.value(u"lblRequest"_s));
    request->setAccessibleDescription(u"Request"_s);
    request->setText(requestText(place, refusal)); // also its accessible name
    auto* use = static_cast<QPushButton*>(m_controls.value(u"cmdUse"_s));
    use->setDefault(true);
    connect(use, &QPushButton::clicked, this, &QDialog::accept);
    connect(static_cast<QPushButton*>(m_controls.value(u"cmdCancel"_s)), &QPushButton::clicked,
            this, &QDialog::reject);
    connect(static_cast<QPushButton*>(m_controls.value(u"cmdBrowseCertificate"_s)),
            &QPushButton::clicked, this, [this] {
                browse(u"txtCertificate"_s, u"Certificate file"_s,
                       u"Certificates (*.pem *.crt *.cer *.p12 *.pfx);;All files (*)"_s);
            });
    connect(static_cast<QPushButton*>(m_controls.value(u"cmdBrowseKey"_s)), &QPushButton::clicked,
            this,
            [this] { browse(u"txtKey"_s, u"Key file"_s, u"Keys (*.pem *.key);;All files (*)"_s); });
    focusTarget(m_controls.value(u"txtCertificate"_s))->setFocus();
}

void ClientCertificateWindow::browse(const QString& box, const QString& caption,
                                     const QString& filter)
{
    auto* line = static_cast<LineView*>(m_controls.value(box));
    // The dialog starts from what the box already names. It returns an empty string when
    // cancelled, and the box then keeps its text.
    const QString chosen = QFileDialog::getOpenFileName(this, caption, line->text(), filter);
    if (!chosen.isEmpty()) {
        line->setText(chosen);
    }
}

ClientCertificateFiles ClientCertificateWindow::takeFiles()
{
    // The passphrase must be read before its box is cleared. A second call would still give both
    // file names, but an empty passphrase.
    auto* passphrase = static_cast<QLineEdit*>(m_controls.value(u"txtPassphrase"_s));
    ClientCertificateFiles files;
    files.certificateFile = static_cast<LineView*>(m_controls.value(u"txtCertificate"_s))->text();
    files.keyFile = static_cast<LineView*>(m_controls.value(u"txtKey"_s))->text();
    files.passphrase = SecretBytes(passphrase->text().toUtf8());
    passphrase->clear();
    return files;
}

std::optional<ClientCertificateFiles>
askForClientCertificate(const QString& place, const QString& refusal, QWidget* parent)
{
    ClientCertificateWindow window(place, refusal, parent);
    if (window.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return window.takeFiles();
}
