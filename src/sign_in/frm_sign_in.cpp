/*
 * Asks the user for credentials in a modal window and hands them back by value. askSignIn opens
 * the window only when the challenge offers a known method; the constructor fills the controls
 * from the question, methodChanged fits them to the chosen method, and credentials reads them
 * after acceptance. The scheme travels as item data of the method box, so the text shown there can
 * differ from the scheme's name.
 */
#include "frm_sign_in.h"

#include <textview/line_view.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The method's text in "Method": Negotiate is offered as what it uses.
QString methodText(AuthScheme scheme)
{
    return scheme == AuthScheme::Negotiate ? u"Kerberos (system ticket)"_s : authSchemeName(scheme);
}

// Chosen at first: the scheme that sends the password least readable and needs no ticket.
AuthScheme preferred(const QList<AuthScheme>& offered)
{
    // The order of this list decides, not the order offered: with Basic and Ntlm offered, Digest
    // is passed over and Ntlm returned.
    for (const AuthScheme scheme : {AuthScheme::Digest, AuthScheme::Ntlm, AuthScheme::Basic}) {
        if (offered.contains(scheme)) {
            return scheme;
        }
    }
    return AuthScheme::Negotiate;
}

} // namespace

QList<AuthScheme> frmSignIn::methodsFor(const AuthChallenge& challenge)
{
    return challenge.knownSchemes();
}

QString frmSignIn::requestText(const SignInQuestion& question)
{
    const QString place = question.host + u':' + QString::number(question.port);
    QString text = question.proxy ? u"The proxy %1 asks for a user name and password."_s.arg(place)
                                  : u"%1 asks for a user name and password."_s.arg(place);
    if (question.refusedAgain) {
        text = u"The user name or password was not accepted.\n"_s + text;
    }
    if (!question.challenge.realm.isEmpty()) {
        text += u"\nRealm: "_s + question.challenge.realm;
    }
    text += u"\nOffered: "_s + question.challenge.schemes.join(u", "_s);
    return text;
}

// Names and control classes must match table(): qobject_cast gives null for a control of another
// class, and the body uses the pointers straight away.
frmSignIn::frmSignIn(const SignInQuestion& question, QWidget* parent)
    : QDialog(parent), m_controls(buildWindow(*this, table())),
      m_request(qobject_cast<QLabel*>(m_controls.value(u"lblRequest"_s))),
      m_method(qobject_cast<QComboBox*>(m_controls.value(u"cboMethod"_s))),
      m_user(qobject_cast<LineView*>(m_controls.value(u"txtUser"_s))),
      m_password(qobject_cast<QLineEdit*>(m_controls.value(u"txtPassword"_s))),
      m_domainLabel(qobject_cast<QLabel*>(m_controls.value(u"lblDomain"_s))),
      m_domain(qobject_cast<LineView*>(m_controls.value(u"txtDomain"_s))),
      m_warning(qobject_cast<QLabel*>(m_controls.value(u"lblWarning"_s))),
      m_signIn(qobject_cast<QPushButton*>(m_controls.value(u"cmdSignIn"_s))),
      m_plainHttp(question.plainHttp)
{
    setModal(true);
    // Labels are named as the Status label is: the name given here as the description, the
    // text as what a screen reader reads; a named control carries its label's name too.
    m_request->setAccessibleDescription(u"Request"_s);
    m_warning->setAccessibleDescription(u"Warning"_s);
    m_method->setAccessibleDescription(u"Method"_s);
    m_user->setAccessibleDescription(u"User name"_s);
    m_password->setAccessibleDescription(u"Password"_s);
    m_domain->setAccessibleDescription(u"Domain"_s);

    m_request->setText(requestText(question));
    const QList<AuthScheme> offered = methodsFor(question.challenge);
    for (const AuthScheme scheme : offered) {
        m_method->addItem(methodText(scheme), int(scheme));
    }
    m_method->setCurrentIndex(m_method->findData(int(preferred(offered))));
    m_user->setText(question.userBefore);

    m_signIn->setDefault(true);
    connect(m_signIn, &QPushButton::clicked, this, &QDialog::accept);
    connect(qobject_cast<QPushButton*>(m_controls.value(u"cmdCancel"_s)), &QPushButton::clicked,
            this, &QDialog::reject);
    // Connected only after the box is filled, so adding and selecting rows does not run
    // methodChanged; the call below sets the controls once for the first choice.
    connect(m_method, &QComboBox::currentIndexChanged, this, &frmSignIn::methodChanged);
    methodChanged();
    // With the user name kept after a refusal, the password is what is left to type.
    QWidget* first = question.userBefore.isEmpty() ? focusTarget(m_user) : m_password;
    first->setFocus();
    // Has to follow methodChanged, which disables the user box for Negotiate: nothing is left to
    // type then, so the button takes the focus.
    if (!m_user->isEnabled()) {
        m_signIn->setFocus();
    }
}

frmSignIn::~frmSignIn() = default;

AuthScheme frmSignIn::method() const
{
    // With no row selected the data is invalid and toInt gives 0; askSignIn avoids that by opening
    // no window without a method.
    return AuthScheme(m_method->currentData().toInt());
}

void frmSignIn::methodChanged()
{
    const AuthScheme chosen = method();
    const bool typed = chosen != AuthScheme::Negotiate;
    for (QWidget* box : {static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_password),
                         static_cast<QWidget*>(m_domain)}) {
        box->setEnabled(typed);
    }
    m_domainLabel->setVisible(chosen == AuthScheme::Ntlm);
    m_domain->setVisible(chosen == AuthScheme::Ntlm);
    // Basic sends the password merely Base64-encoded, so over plain HTTP it can be read on the
    // way.
    const bool readable = chosen == AuthScheme::Basic && m_plainHttp;
    m_warning->setText(readable ? u"The password goes over the network unencrypted."_s : QString());
    m_warning->setVisible(readable);
}

Credentials frmSignIn::credentials() const
{
    const AuthScheme chosen = method();
    // Changing the method clears no box, so the disabled boxes may still hold text; it is left out
    // here, as a hidden domain is below.
    if (chosen == AuthScheme::Negotiate) {
        return Credentials{chosen, {}, {}, {}};
    }
    return Credentials{chosen, m_user->text(), m_password->text(),
                       chosen == AuthScheme::Ntlm ? m_domain->text() : QString()};
}

std::optional<Credentials> askSignIn(const SignInQuestion& question, QWidget* parent)
{
    if (frmSignIn::methodsFor(question.challenge).isEmpty()) {
        return std::nullopt;
    }
    frmSignIn window(question, parent);
    if (window.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Read while the window still exists; the returned copy outlives it.
    return window.credentials();
}
