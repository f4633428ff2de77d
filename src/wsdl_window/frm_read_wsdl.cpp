#include "frm_read_wsdl.h"

#include <textview/line_view.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include <trust/tls_answers.h>
#include <wsdl/wsdl_reader.h>

using namespace Qt::StringLiterals;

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
      m_sample(qobject_cast<QPlainTextEdit*>(m_controls.value(u"txtSample"_s))),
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
    if (m_trust) {
        connect(m_reader.get(), &WsdlReader::certificateUntrusted, this,
                [this](const CertificateQuestion& question, TrustAnswer* answer) {
                    *answer = answerUntrustedCertificate(question, *m_trust, this);
                });
        connect(m_reader.get(), &WsdlReader::clientCertificateRequired, this,
                [this](const ClientCertificateQuestion& question, TrustAnswer* answer) {
                    *answer = answerClientCertificate(question, *m_trust, this);
                });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &frmReadWsdl::escape);

    m_address->setFocus();
}

frmReadWsdl::~frmReadWsdl() = default;

void frmReadWsdl::setStatus(const QString& text)
{
    m_status->setText(text);
}

void frmReadWsdl::read()
{
    m_operations->clear();
    m_sample->clear();
    m_description.reset();
    m_selected.reset();
    m_use->setEnabled(false);
    setStatus(u"Reading..."_s);
    m_reader->start(m_address->text());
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
    setStatus(m_listedStatus);
    QStringList texts;
    texts.reserve(count);
    for (const ListedOperation& operation : m_description->operations) {
        texts.append(operation.text);
    }
    m_operations->addItems(texts);
    m_operations->setCurrentRow(0);
    m_operations->setFocus();
}

void frmReadWsdl::selectionChanged()
{
    const int row = m_operations->currentRow();
    m_selected.reset();
    m_sample->clear();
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
    setStatus(m_selected->alsoAsksFor.isEmpty()
                  ? m_listedStatus
                  : m_listedStatus + u" · this operation also asks for: "_s +
                        m_selected->alsoAsksFor.join(u", "_s));
    m_sample->setPlainText(m_selected->request);
    m_use->setEnabled(true);
}

void frmReadWsdl::use()
{
    if (!m_selected) {
        return;
    }
    const OperationSample sample = *m_selected;
    Q_EMIT used(sample);
    close();
}
