/*
 * Runs a separate Python process that walks this application's accessibility tree, then turns the
 * JSON it prints into nested AtspiNode values. The walk spins a local event loop, since the
 * application must answer the walker while waiting for it. The searches return pointers into the
 * tree they are called on, so that tree must outlive them and stay unmodified.
 */
#include "atspi_tree.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

AtspiNode fromJson(const QJsonObject& object)
{
    AtspiNode node;
    node.role = object.value("role"_L1).toString();
    node.name = object.value("name"_L1).toString();
    node.description = object.value("description"_L1).toString();
    for (const QJsonValue& state : object.value("states"_L1).toArray()) {
        node.states.append(state.toString());
    }
    // A missing key leaves text unset, which keeps an object without a text apart from one whose
    // text is empty.
    if (object.contains("text"_L1)) {
        node.text = object.value("text"_L1).toString();
    }
    const QJsonArray children = object.value("children"_L1).toArray();
    node.children.reserve(static_cast<std::size_t>(children.size()));
    for (const QJsonValue& child : children) {
        node.children.push_back(fromJson(child.toObject()));
    }
    return node;
}

// Only a null name matches any name; an empty but non-null one matches just the nodes without a
// name.
bool matches(const AtspiNode& node, const QString& role, const QString& name)
{
    return node.role == role && (name.isNull() || node.name == name);
}

} // namespace

const AtspiNode* AtspiNode::find(const QString& wantedRole, const QString& wantedName) const
{
    if (matches(*this, wantedRole, wantedName)) {
        return this;
    }
    for (const AtspiNode& child : children) {
        if (const AtspiNode* found = child.find(wantedRole, wantedName)) {
            return found;
        }
    }
    return nullptr;
}

QList<const AtspiNode*> AtspiNode::findAll(const QString& wantedRole,
                                           const QString& wantedName) const
{
    QList<const AtspiNode*> found;
    if (matches(*this, wantedRole, wantedName)) {
        found.append(this);
    }
    for (const AtspiNode& child : children) {
        found += child.findAll(wantedRole, wantedName);
    }
    return found;
}

QList<const AtspiNode*> AtspiNode::focused() const
{
    QList<const AtspiNode*> found;
    if (hasState(u"focused"_s)) {
        found.append(this);
    }
    for (const AtspiNode& child : children) {
        found += child.focused();
    }
    return found;
}

QString AtspiNode::dump(int depth) const
{
    // One arg() call fills all four places at once, so a "%1" inside a name is not replaced in
    // turn. Depth 2 indents by four spaces.
    QString out =
        u"%1[%2] \"%3\" {%4}"_s.arg(QString(depth * 2, u' '), role, name, states.join(u' '));
    if (text && !text->isEmpty()) {
        out += u" text \"%1\""_s.arg(text->left(60));
    }
    out += u'\n';
    for (const AtspiNode& child : children) {
        out += child.dump(depth + 1);
    }
    return out;
}

bool AtspiTree::available()
{
    return qEnvironmentVariableIsSet("WS_ATSPI_SESSION");
}

std::optional<AtspiNode> AtspiTree::walk()
{
    QProcess walker;
    // Standard output must hold nothing but the JSON; standard error is kept apart for the warning
    // below.
    walker.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QObject::connect(&walker, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start never emits finished, so this signal has to end the loop as
    // well.
    QObject::connect(&walker, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    walker.start(u"/usr/bin/python3"_s, {QString::fromUtf8(WS_ATSPI_WALKER),
                                         QString::number(QCoreApplication::applicationPid())});
    // Qt answers the walker's calls from this loop.
    loop.exec();
    // Still running here means the timer ended the loop. This comes before the exit checks, which
    // mean nothing until the process has ended.
    if (walker.state() != QProcess::NotRunning) {
        walker.kill();
        walker.waitForFinished(5000);
        qWarning("the AT-SPI walker did not finish within a minute");
        return std::nullopt;
    }
    if (walker.exitStatus() != QProcess::NormalExit || walker.exitCode() != 0) {
        qWarning("the AT-SPI walker failed: %s", walker.readAllStandardError().constData());
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(walker.readAllStandardOutput(), &error);
    // Empty output and a top-level array are turned away here too, as fromJson needs an object for
    // the root.
    if (!document.isObject()) {
        qWarning("the AT-SPI walker printed no tree: %s", qPrintable(error.errorString()));
        return std::nullopt;
    }
    return fromJson(document.object());
}
