#include "frm_read_wsdl.h"

#include <textview/line_view.h>
#include <windowing/modal_question.h>
#include <windowing/text_area.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

#include <sign_in/frm_sign_in.h>
#include <trust/tls_answers.h>
#include <wsdl/wsdl_reader.h>

using namespace Qt::StringLiterals;

namespace {

// An operation's text as the list shows it: a name of a megabyte would cost the list's every
// paint and every question of assistive technology its whole length.
QString listedText(const QString& text)
{
    constexpr qsizetype shown = 200;
    if (text.size() <= shown) {
        return text;
    }
    const qsizetype cut = text[shown - 1].isHighSurrogate() ? shown - 1 : shown;
    return text.left(cut) + u'…';
}

} // namespace

// An http text ending in "/ws" comes back ending in "/ws?wsdl"; one that already holds a "?", or a
// file path, comes back unchanged.
QString frmReadWsdl::addressFor(const QString& urlWs, const QString& instructionText)
{
    if (urlWs == instructionText) {
        return {};
    }
    const bool http = urlWs.startsWith(u"http://"_s, Qt::CaseInsensitive) ||
                      urlWs.startsWith(u"https://"_s, Qt::CaseInsensitive);
    return http && !urlWs.contains(u'?') ? urlWs + u"?wsdl"_s : urlWs;
}

frmReadWsdl::frmReadWsdl(const QString& address, std::unique_ptr<DocumentFetcher> http,
                         std::shared_ptr<TlsTrust> trust, QWidget* parent)
    : QWidget(parent), m_controls(buildWindow(*this, table())),
      m_address(qobject_cast<LineView*>(m_controls.value(u"txtAddress"_s))),
      m_operations(qobject_cast<QListWidget*>(m_controls.value(u"lstOperations"_s))),
      m_sample(qobject_cast<TextArea*>(m_controls.value(u"txtSample"_s))),
      m_status(qobject_cast<QLabel*>(m_controls.value(u"lblStatus"_s))),
      m_use(qobject_cast<QPushButton*>(m_controls.value(u"cmdUse"_s))), m_trust(std::move(trust)),
      m_reader(std::make_unique<WsdlReader>(std::move(http)))
{
    Q_ASSERT(m_address && m_operations && m_sample && m_status && m_use);
    // The box is named without the label's colon; the status is read by its text.
    m_address->setAccessibleName(u"WSDL address"_s);
    m_status->setAccessibleDescription(u"Status"_s);
    m_address->setText(address);
    // The caret after the address, as Qt's line edit leaves it: ready to change its end.
    m_address->setSelection(address.size(), address.size());
    m_use->setEnabled(false);
    // One line each: the list lays out tens of thousands of operations without measuring each.
    m_operations->setUniformItemSizes(true);
    m_sample->setXmlColouring(true); // as the main window's XML boxes

    auto button = [this](const QString& name) {
        return qobject_cast<QPushButton*>(m_controls.value(name));
    };
    connect(button(u"cmdRead"_s), &QPushButton::clicked, this, &frmReadWsdl::read);
    connect(m_address, &LineView::returnPressed, this, &frmReadWsdl::read);
    connect(m_use, &QPushButton::clicked, this, &frmReadWsdl::use);
    connect(button(u"cmdClose"_s), &QPushButton::clicked, this, &QWidget::close);
    connect(m_operations, &QListWidget::currentRowChanged, this, &frmReadWsdl::selectionChanged);
    connect(m_operations, &QListWidget::itemActivated, this, &frmReadWsdl::use);
    connect(m_reader.get(), &WsdlReader::finished, this, &frmReadWsdl::showOperations);
    connect(m_reader.get(), &WsdlReader::failed, this, &frmReadWsdl::showFailure);
    connect(m_reader.get(), &WsdlReader::parsing, this, [this](qint64 parsed, qint64 total) {
        // Decimal megabytes, as a file manager shows the file's size.
        setStatus(u"Reading... %1 MB of %2 MB"_s.arg(parsed / 1000000).arg(total / 1000000));
    });
    connect(m_reader.get(), &WsdlReader::resolving, this, [this] { setStatus(u"Resolving..."_s); });
    const auto ended = [this] { Q_EMIT readingEnded(m_reader->bytesRead()); };
    connect(m_reader.get(), &WsdlReader::finished, this, ended);
    connect(m_reader.get(), &WsdlReader::failed, this, ended);
    // A document behind a sign-in: asked over this window, the reading waiting meanwhile.
    connect(m_reader.get(), &WsdlReader::authenticationRequired, this,
            [this](const SignInQuestion& question, std::optional<Credentials>* answer) {
                *answer = askQuestion(*this, [&] { return askSignIn(question, this); });
            });
    if (m_trust) {
        connect(m_reader.get(), &WsdlReader::certificateUntrusted, this,
                [this](const CertificateQuestion& question, TrustAnswer* answer) {
                    *answer = askQuestion(*this, [&] {
                        return answerUntrustedCertificate(question, *m_trust, this);
                    });
                });
        connect(m_reader.get(), &WsdlReader::clientCertificateRequired, this,
                [this](const ClientCertificateQuestion& question, TrustAnswer* answer) {
                    *answer = askQuestion(
                        *this, [&] { return answerClientCertificate(question, *m_trust, this); });
                });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &frmReadWsdl::escape);

    m_address->setFocus();
}

// Here and not in the header, where WsdlReader is incomplete and its unique_ptr could not delete
// it.
frmReadWsdl::~frmReadWsdl() = default;

void frmReadWsdl::setStatus(const QString& text)
{
    m_statusText = text;
    // While a press runs the main window's boxes take nothing: Use waits, and says why.
    m_status->setText(!m_pressRunning  ? text
                      : text.isEmpty() ? u"a press is running"_s
                                       : text + u" · a press is running"_s);
}

void frmReadWsdl::setPressRunning(bool running)
{
    m_pressRunning = running;
    m_use->setEnabled(m_selected.has_value() && !running);
    setStatus(m_statusText);
}

void frmReadWsdl::read()
{
    m_operations->clear();
    m_sample->setText({});
    m_description.reset();
    m_selected.reset();
    m_use->setEnabled(false);
    setStatus(u"Reading..."_s);
    m_readAddress = m_address->text();
    keep();
    m_reader->start(m_readAddress);
}

void frmReadWsdl::restore(const KeptReading& kept)
{
    m_address->setText(kept.address);
    m_address->setSelection(kept.address.size(), kept.address.size());
    m_readAddress = kept.address;
    if (kept.description) {
        showOperations(kept.description);
        m_operations->setCurrentRow(kept.row);
    }
}

void frmReadWsdl::keep()
{
    Q_EMIT readingChanged({m_readAddress, m_description, m_operations->currentRow()});
}

void frmReadWsdl::closeEvent(QCloseEvent* event)
{
    // A reading in progress ends with the window.
    m_reader->cancel();
    QWidget::closeEvent(event);
}

void frmReadWsdl::escape()
{
    if (m_reader->isRunning()) {
        m_reader->cancel();
    } else {
        close();
    }
}

void frmReadWsdl::showFailure(const Failure& failure)
{
    setStatus(errorText(failure));
}

void frmReadWsdl::showOperations(std::shared_ptr<const Description> description)
{
    m_description = std::move(description);
    const qsizetype count = m_description->operations.size();
    m_listedStatus = u"%1 operations"_s.arg(count);
    if (m_description->listedPorts > 1) {
        m_listedStatus += u" in %1 ports"_s.arg(m_description->listedPorts);
    }
    // What the reading took leniently, so that a service's author can see it.
    for (const QString& note : m_description->notes) {
        m_listedStatus += u" · "_s + note;
    }
    setStatus(m_listedStatus);
    QStringList texts;
    texts.reserve(count);
    for (const ListedOperation& operation : m_description->operations) {
        texts.append(listedText(operation.text));
    }
    m_operations->addItems(texts);
    m_operations->setCurrentRow(0);
    m_operations->setFocus();
}

void frmReadWsdl::selectionChanged()
{
    const int row = m_operations->currentRow();
    keep();
    m_selected.reset();
    m_sample->setText({});
    m_use->setEnabled(false);
    if (!m_description || row < 0 || row >= m_description->operations.size()) {
        return;
    }
    try {
        m_selected = writeSample(*m_description, row);
    } catch (const Failure& failure) {
        setStatus(errorText(failure));
        return;
    }
    // Why the service may refuse a plain request, though the sample is right.
    QString status = m_listedStatus;
    if (!m_selected->alsoAsksFor.isEmpty()) {
        status += u" · this operation also asks for: "_s + m_selected->alsoAsksFor.join(u", "_s);
    }
    if (!m_selected->attachments.isEmpty()) {
        status += u" · attachments are not sent: "_s + m_selected->attachments.join(u", "_s);
    }
    setStatus(status);
    m_sample->setText(m_selected->request);
    m_use->setEnabled(!m_pressRunning);
}

void frmReadWsdl::use()
{
    if (!m_selected || m_pressRunning) {
        return;
    }
    const OperationSample sample = *m_selected;
    Q_EMIT used(sample);
    close();
}
