#pragma once

#include <soap/auth_challenge.h>
#include <soap/credentials.h>
#include <soap/sign_in_question.h>
#include <windowing/control_table.h>
#include <windowing/window_builder.h>

#include <QDialog>

#include <optional>

class LineView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal window "Sign in": the method among those offered, the user name, the password and
// for NTLM the domain. "Sign in" accepts, "Cancel", Escape and closing reject.
class frmSignIn : public QDialog {
    Q_OBJECT

public:
    static const WindowTable& table();

    // The methods the window offers for a challenge, in the order sent; nothing when none of
    // them is one the program signs in with.
    static QList<AuthScheme> methodsFor(const AuthChallenge& challenge);
    // The text of the label "Request".
    static QString requestText(const SignInQuestion& question);

    explicit frmSignIn(const SignInQuestion& question, QWidget* parent = nullptr);
    ~frmSignIn() override;

    // What was given; meaningful once accepted.
    Credentials credentials() const;

private:
    void methodChanged();
    AuthScheme method() const;

    Controls m_controls;
    QLabel* m_request;
    QComboBox* m_method;
    LineView* m_user;
    QLineEdit* m_password;
    QLabel* m_domainLabel;
    LineView* m_domain;
    QLabel* m_warning;
    QPushButton* m_signIn;
    bool m_plainHttp;
};

// Opens "Sign in" over parent, modal, and gives back what the user chose, or nothing when they
// cancelled (or nothing offered can be signed in with: then no window opens). The caller's
// window must take a close request itself while it is open: Qt drops one to a blocked window.
std::optional<Credentials> askSignIn(const SignInQuestion& question, QWidget* parent);
