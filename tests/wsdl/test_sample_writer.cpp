/*
 * Builds WSDL documents in memory, has them read, and checks the list of operations and the sample
 * written for the first one. The documents travel as a map from URL to text, and root is the entry
 * every reading starts from. A _data slot fills the rows and the slot of the same name judges
 * them: sample and soap12AndAddressing the request, listing and wild the operations' texts,
 * failure the error. Requests are compared as an outline of their parsed XML, so prefixes and
 * white space do not matter, and a Failure thrown where none is expected ends the test with its
 * text.
 */
#include "wsdl_fixtures.h"

#include <main_window/request/request_path.h>

#include <QRegularExpression>
#include <QTest>

#include <wsdl/sample_writer.h>

using namespace WsdlFixtures;

// The sample request of an operation, judged on its parsed XML: names, namespaces, order and
// placeholders; with what else "Use" fills in.
class SampleWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sample_data();
    void sample();
    void listing_data();
    void listing();
    void soap12AndAddressing_data();
    void soap12AndAddressing();
    void wild_data();
    void wild();
    void failure_data();
    void failure();
};

namespace {

const QString root = u"http://h/dir/root.wsdl"_s;

using Documents = QMap<QString, QString>;

// A description in a single document, stored under root. An import in it finds nothing unless a
// test inserts the other document.
Documents one(const QString& wsdl)
{
    return {{root, wsdl}};
}

// One document/literal operation with the given schema content and message parts. schemaAttributes
// is markup with its leading blank; left out, it makes local elements qualified, and an empty
// string leaves them unqualified.
Documents documentLiteral(const QString& types, const QString& in, const QString& out,
                          const QString& schemaAttributes = u" elementFormDefault=\"qualified\""_s)
{
    Operation op;
    op.inputParts = in;
    op.outputParts = out;
    return one(definitions(schema(types, schemaAttributes) + service(op)));
}

// One rpc operation; use is literal or encoded. The body's namespace urn:rpc differs from the
// target namespace urn:t, so a wrapper written in the wrong one shows in the outline.
Documents rpc(const QString& types, const QString& in, const QString& out, const QString& use)
{
    Operation op;
    op.style = u"rpc"_s;
    op.use = use;
    op.inputParts = in;
    op.outputParts = out;
    op.bodyExtra = u" namespace=\"urn:rpc\""_s;
    return one(definitions(schema(types) + service(op)));
}

// The inputs are ints, yet the samples hold the word string for them: the placeholder does not
// depend on the type.
const QString wrappedTypes =
    u"<xsd:element name=\"Op\"><xsd:complexType><xsd:sequence>"
    "<xsd:element name=\"a\" type=\"xsd:int\"/><xsd:element name=\"b\" type=\"xsd:int\"/>"
    "</xsd:sequence></xsd:complexType></xsd:element>"
    "<xsd:element name=\"OpResponse\"><xsd:complexType><xsd:sequence>"
    "<xsd:element name=\"OpResult\" type=\"xsd:int\"/>"
    "</xsd:sequence></xsd:complexType></xsd:element>"_s;
const QString wrappedIn = u"<part name=\"parameters\" element=\"tns:Op\"/>"_s;
const QString wrappedOut = u"<part name=\"parameters\" element=\"tns:OpResponse\"/>"_s;

// A type Op of the given content, with the element Op of that type as the input.
Documents typed(const QString& content, const QString& more = {},
                const QString& schemaAttributes = u" elementFormDefault=\"qualified\""_s)
{
    // The operation gets no output parts, so rows made with typed() expect an empty list of
    // fields.
    return documentLiteral(
        u"<xsd:element name=\"Op\" type=\"tns:T\"/><xsd:complexType name=\"T\">"_s + content +
            u"</xsd:complexType>"_s + more,
        u"<part name=\"p\" element=\"tns:Op\"/>"_s, {}, schemaAttributes);
}

} // namespace

void SampleWriterTest::sample_data()
{
    QTest::addColumn<Documents>("documents");
    // The outline has one line per element, {namespace}name=value, two blanks deeper for each
    // level; attributes follow the name as @{namespace}name=value. {} stands for no namespace.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("stringInputs");
    // What Use puts in the box for the response fields, with the prefix where the element is
    // qualified.
    QTest::addColumn<QString>("fields");

    // The field is the content of the response's wrapper, OpResult, and not the wrapper OpResponse
    // itself.
    QTest::newRow("document/literal wrapped")
        << documentLiteral(wrappedTypes, wrappedIn, wrappedOut)
        << u"{urn:t}Op\n  {urn:t}a=string\n  {urn:t}b=string\n"_s << true << u"tns:OpResult"_s;
    // There is no wrapper to write, so the body holds two elements side by side. In the bare
    // response the part's element is itself the value, hence tns:y.
    QTest::newRow("document/literal bare: one element per part")
        << documentLiteral(
               u"<xsd:element name=\"x\" type=\"xsd:string\"/>"
               "<xsd:element name=\"y\" type=\"xsd:int\"/>"_s,
               u"<part name=\"p1\" element=\"tns:x\"/><part name=\"p2\" element=\"tns:y\"/>"_s,
               u"<part name=\"r\" element=\"tns:y\"/>"_s)
        << u"{urn:t}x=string\n{urn:t}y=string\n"_s << true << u"tns:y"_s;
    // Parts given by type have no namespace of their own, in the request as in the response: the
    // field is sum without a prefix.
    QTest::newRow("rpc/literal: the wrapper in the body's namespace, parts unqualified")
        << rpc({}, u"<part name=\"a\" type=\"xsd:int\"/><part name=\"b\" type=\"xsd:string\"/>"_s,
               u"<part name=\"sum\" type=\"xsd:int\"/>"_s, u"literal"_s)
        << u"{urn:rpc}Op\n  {}a=string\n  {}b=string\n"_s << true << u"sum"_s;
    // The array's type, xsd:int[], names no element for its members, so the single one is called
    // item. encodingStyle stands once, on the wrapper.
    QTest::newRow("rpc/encoded: encodingStyle, an array of one item")
        << rpc(u"<xsd:complexType name=\"List\"><xsd:complexContent>"
               "<xsd:restriction base=\"soapenc:Array\">"
               "<xsd:attribute ref=\"soapenc:arrayType\" wsdl:arrayType=\"xsd:int[]\"/>"
               "</xsd:restriction></xsd:complexContent></xsd:complexType>"_s,
               u"<part name=\"a\" type=\"xsd:int\"/><part name=\"list\" type=\"tns:List\"/>"_s,
               u"<part name=\"sum\" type=\"xsd:int\"/>"_s, u"encoded"_s)
        << u"{urn:rpc}Op @{http://schemas.xmlsoap.org/soap/envelope/}encodingStyle="
           "http://schemas.xmlsoap.org/soap/encoding/\n  {}a=string\n  {}list\n    {}item=string\n"_s
        << true << u"sum"_s;
    {
        // The header's part comes from a message Auth of its own, outside the operation's input.
        // The outline puts header content under the line Header: and goes on with the body without
        // a label.
        Operation op;
        op.inputParts = wrappedIn;
        op.outputParts = wrappedOut;
        op.inputExtra = u"<soap:header message=\"tns:Auth\" part=\"auth\" use=\"literal\"/>"_s;
        QTest::newRow("soap:header parts go into soap:Header")
            << one(definitions(
                   schema(wrappedTypes +
                          u"<xsd:element name=\"Auth\"><xsd:complexType><xsd:sequence>"
                          "<xsd:element name=\"user\" type=\"xsd:string\"/>"
                          "</xsd:sequence></xsd:complexType></xsd:element>"_s) +
                   u"<message name=\"Auth\"><part name=\"auth\" element=\"tns:Auth\"/></message>"_s +
                   service(op)))
            << u"Header:\n{urn:t}Auth\n  {urn:t}user=string\n{urn:t}Op\n  {urn:t}a=string\n  "
               "{urn:t}b=string\n"_s
            << true << u"tns:OpResult"_s;
    }
    {
        Operation op;
        op.inputParts = u"<part name=\"p\" element=\"x:In\"/>"_s;
        op.outputParts = u"<part name=\"p\" element=\"x:Out\"/>"_s;
        Documents documents;
        // The text of service() is cut at the port type: this document gets the part from
        // <portType on, with binding and service, and messages.wsdl the messages before it.
        // Together they make one whole description.
        documents.insert(
            root, definitions(u"<import namespace=\"urn:t\" location=\"sub/messages.wsdl\"/>"_s +
                                  service(op).section(u"<portType"_s, -1, -1,
                                                      QString::SectionIncludeLeadingSep),
                              u" xmlns:x=\"urn:x\""_s));
        documents.insert(
            u"http://h/dir/sub/messages.wsdl"_s,
            definitions(u"<types><xsd:schema targetNamespace=\"urn:t\">"
                        "<xsd:import namespace=\"urn:x\" schemaLocation=\"../types/x.xsd\"/>"
                        "</xsd:schema></types>"_s +
                            service(op).section(u"<portType"_s, 0, 0),
                        u" xmlns:x=\"urn:x\""_s));
        documents.insert(
            u"http://h/dir/types/x.xsd"_s,
            u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:x=\"urn:x\" "
            "targetNamespace=\"urn:x\" elementFormDefault=\"qualified\">"
            "<xs:include schemaLocation=\"common.xsd\"/>"
            "<xs:element name=\"In\"><xs:complexType><xs:sequence>"
            "<xs:element name=\"v\" type=\"x:Code\"/></xs:sequence></xs:complexType>"
            "</xs:element></xs:schema>"_s);
        // No targetNamespace here, so Code and Out belong to urn:x, the namespace of the including
        // x.xsd, and x:Code and x:Out find them.
        documents.insert(
            u"http://h/dir/types/common.xsd"_s,
            u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
            "elementFormDefault=\"qualified\">"
            "<xs:simpleType name=\"Code\"><xs:restriction base=\"xs:int\"/></xs:simpleType>"
            "<xs:element name=\"Out\" type=\"xs:int\"/></xs:schema>"_s);
        QTest::newRow("imports over three documents, each relative to its own, and an include")
            << documents << u"{urn:x}In\n  {urn:x}v=string\n"_s << true << u"x:Out"_s;
    }
    // a follows the schema's default, while b and c each state their form. Under either default
    // only a may change its namespace.
    const QString forms =
        u"<xsd:sequence><xsd:element name=\"a\" type=\"xsd:int\"/>"
        "<xsd:element name=\"b\" type=\"xsd:int\" form=\"unqualified\"/>"
        "<xsd:element name=\"c\" type=\"xsd:int\" form=\"qualified\"/></xsd:sequence>"_s;
    QTest::newRow("elementFormDefault qualified, a form override")
        << typed(forms) << u"{urn:t}Op\n  {urn:t}a=string\n  {}b=string\n  {urn:t}c=string\n"_s
        << true << QString();
    QTest::newRow("elementFormDefault unqualified, a form override")
        << typed(forms, {}, {}) << u"{urn:t}Op\n  {}a=string\n  {}b=string\n  {urn:t}c=string\n"_s
        << true << QString();
    // c2 is left out, since a valid message holds one branch. z stays before y, although xsd:all
    // allows any order: the schema's own order is kept.
    QTest::newRow("sequence, all and choice: the choice's first branch")
        << typed(u"<xsd:sequence><xsd:element name=\"a\" type=\"xsd:int\"/>"
                 "<xsd:choice><xsd:element name=\"c1\" type=\"xsd:int\"/>"
                 "<xsd:element name=\"c2\" type=\"xsd:int\"/></xsd:choice>"
                 "<xsd:element name=\"s\"><xsd:complexType><xsd:all>"
                 "<xsd:element name=\"z\" type=\"xsd:int\"/><xsd:element name=\"y\" "
                 "type=\"xsd:int\"/>"
                 "</xsd:all></xsd:complexType></xsd:element></xsd:sequence>"_s)
        << u"{urn:t}Op\n  {urn:t}a=string\n  {urn:t}c1=string\n  {urn:t}s\n    {urn:t}z=string\n"
           "    {urn:t}y=string\n"_s
        << true << QString();
    // The base type is defined after the type that extends it, so this also shows that the order
    // of definitions does not matter.
    QTest::newRow("extension: the base's content first")
        << typed(u"<xsd:complexContent><xsd:extension base=\"tns:Base\"><xsd:sequence>"
                 "<xsd:element name=\"own\" type=\"xsd:int\"/></xsd:sequence>"
                 "</xsd:extension></xsd:complexContent>"_s,
                 u"<xsd:complexType name=\"Base\"><xsd:sequence>"
                 "<xsd:element name=\"inherited\" type=\"xsd:int\"/></xsd:sequence>"
                 "</xsd:complexType>"_s)
        << u"{urn:t}Op\n  {urn:t}inherited=string\n  {urn:t}own=string\n"_s << true << QString();
    // optional is allowed and worth showing, so it is written; never may not occur at all, so
    // writing it would make the request invalid.
    QTest::newRow("maxOccurs: one item; minOccurs 0 included; maxOccurs 0 left out")
        << typed(u"<xsd:sequence><xsd:element name=\"many\" type=\"xsd:int\" "
                 u"maxOccurs=\"unbounded\"/>"
                 "<xsd:element name=\"optional\" type=\"xsd:int\" minOccurs=\"0\"/>"
                 "<xsd:element name=\"never\" type=\"xsd:int\" maxOccurs=\"0\"/></xsd:sequence>"_s)
        << u"{urn:t}Op\n  {urn:t}many=string\n  {urn:t}optional=string\n"_s << true << QString();
    // Attributes are treated unlike elements: an optional one is left out. id has no namespace
    // because attributes are unqualified by default; q has one through its form.
    QTest::newRow("required attributes only; attributeFormDefault and form")
        << typed(u"<xsd:sequence><xsd:element name=\"v\" type=\"xsd:int\"/></xsd:sequence>"
                 "<xsd:attribute name=\"id\" type=\"xsd:int\" use=\"required\"/>"
                 "<xsd:attribute name=\"q\" type=\"xsd:int\" use=\"required\" form=\"qualified\"/>"
                 "<xsd:attribute name=\"optional\" type=\"xsd:int\"/>"_s)
        << u"{urn:t}Op @{}id=string @{urn:t}q=string\n  {urn:t}v=string\n"_s << true << QString();
    // The outline reads as two values: the first =string belongs to the attribute unit, the second
    // is the element's text.
    QTest::newRow("simple content with an attribute")
        << typed(u"<xsd:simpleContent><xsd:extension base=\"xsd:decimal\">"
                 "<xsd:attribute name=\"unit\" type=\"xsd:string\" use=\"required\"/>"
                 "</xsd:extension></xsd:simpleContent>"_s)
        << u"{urn:t}Op @{}unit=string=string\n"_s << true << QString();
    // next is of type T, which is already being written at that point, so it is left without
    // content. Without the cut the sample would never end.
    QTest::newRow("a recursive type: cut at its second appearance")
        << typed(u"<xsd:sequence><xsd:element name=\"value\" type=\"xsd:int\"/>"
                 "<xsd:element name=\"next\" type=\"tns:T\" minOccurs=\"0\"/></xsd:sequence>"_s)
        << u"{urn:t}Op\n  {urn:t}value=string\n  {urn:t}next\n"_s << true << QString();
    // ag names no type at all and still gets a placeholder.
    QTest::newRow("a group and an attribute group by reference")
        << typed(u"<xsd:group ref=\"tns:G\"/><xsd:attributeGroup ref=\"tns:AG\"/>"_s,
                 u"<xsd:group name=\"G\"><xsd:sequence><xsd:element name=\"g\" type=\"xsd:int\"/>"
                 "</xsd:sequence></xsd:group><xsd:attributeGroup name=\"AG\">"
                 "<xsd:attribute name=\"ag\" use=\"required\"/></xsd:attributeGroup>"_s)
        << u"{urn:t}Op @{}ag=string\n  {urn:t}g=string\n"_s << true << QString();
    // The word string also stands in the name stringValue, where a search for placeholders would
    // find it. The inputs are numbered @Parametro1, @Parametro2 instead, and stringInputs is
    // false.
    QTest::newRow("a name holding \"string\": numbered placeholders")
        << typed(u"<xsd:sequence><xsd:element name=\"stringValue\" type=\"xsd:int\"/>"
                 "<xsd:element name=\"b\" type=\"xsd:int\"/></xsd:sequence>"_s)
        << u"{urn:t}Op\n  {urn:t}stringValue=@Parametro1\n  {urn:t}b=@Parametro2\n"_s << false
        << QString();
    // Here no element name holds the word, but the namespace declaration in the request does, and
    // that is enough. The replacement runs over the finished document, so declarations and target
    // namespace stay in step.
    QTest::newRow("a namespace holding \"string\": numbered placeholders")
        << one(definitions(schema(wrappedTypes) +
                           [] {
                               Operation op;
                               op.inputParts = wrappedIn;
                               op.outputParts = wrappedOut;
                               return service(op);
                           }())
                   .replace(u"urn:t"_s, u"urn:substring"_s))
        << u"{urn:substring}Op\n  {urn:substring}a=@Parametro1\n  {urn:substring}b=@Parametro2\n"_s
        << false << u"tns:OpResult"_s;
}

void SampleWriterTest::sample()
{
    QFETCH(Documents, documents);
    QFETCH(QString, expected);
    QFETCH(bool, stringInputs);
    QFETCH(QString, fields);

    // Declared outside the try block, since the checks that follow need both after the exceptions
    // have been dealt with.
    std::unique_ptr<Description> description;
    OperationSample written;
    try {
        description = read(documents, root);
        QCOMPARE(description->operations.size(), 1);
        written = writeSample(*description, 0);
    } catch (const Failure& failure) {
        QFAIL(qPrintable(errorText(failure)));
    }
    // The start is compared as text: the declaration, CR LF line ends, and the order of the
    // namespace declarations. Here soap is bound to the SOAP 1.1 envelope.
    QVERIFY2(written.request.startsWith(
                 u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<soap:Envelope "
                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                 "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                 "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"_s),
             qPrintable(written.request));
    // RequestPath belongs to the main window's request code, so the sample is judged by the rules
    // a typed request is held to.
    QVERIFY(RequestPath::structureIsCorrect(written.request));
    // No xsi:type is written, not even for rpc/encoded.
    QVERIFY(!written.request.contains(u"type="_s));
    QCOMPARE(outline(written.request), expected);
    QCOMPARE(written.stringInputs, stringInputs);
    QCOMPARE(written.fields, fields);
    // Typed in order, the values fill the parameters in order.
    const QString numbered =
        stringInputs ? RequestPath::numberPlaceholders(written.request) : written.request;
    // v1, v2 and so on, one for each parameter the sample says it has; a wrong count leaves a
    // placeholder standing or finds none to fill.
    QStringList values;
    for (int i = 1; i <= written.parameters; ++i) {
        values.append(u"v"_s + QString::number(i));
    }
    const QString filled = RequestPath::substituteValues(numbered, values);
    QString expectedFilled = expected;
    // The same filling done by hand on the outline. For a=string, b=string, round 1 turns the
    // first string into v1, and round 2 finds b's as the first one left.
    for (int i = 1; i <= written.parameters; ++i) {
        // The length replaced is 6 for string, or 10 for @Parametro and the digits of i: 11 for
        // @Parametro1, 12 for @Parametro10.
        expectedFilled.replace(
            expectedFilled.indexOf(stringInputs ? u"string"_s : u"@Parametro%1"_s.arg(i)),
            stringInputs ? 6 : 10 + QString::number(i).size(), u"v"_s + QString::number(i));
    }
    QCOMPARE(outline(filled), expectedFilled);
}

void SampleWriterTest::listing_data()
{
    QTest::addColumn<Documents>("documents");
    QTest::addColumn<QStringList>("texts");
    // Address and soapAction are those of the first operation listed.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("soapAction");

    Operation op;
    op.inputParts = wrappedIn;
    op.outputParts = wrappedOut;
    const QString plain = service(op);
    // A second binding of the same port type PT, so the one operation is offered over both
    // versions.
    const QString soap12Binding =
        u"<binding name=\"B12\" type=\"tns:PT\"><soap12:binding style=\"document\" "
        "transport=\"http://schemas.xmlsoap.org/soap/http\"/><operation name=\"Op\">"
        "<soap12:operation soapAction=\"urn:t/Op\"/><input><soap12:body use=\"literal\"/></input>"
        "<output><soap12:body use=\"literal\"/></output></operation></binding>"_s;
    // The binding goes in before the service and the port before the service's end tag, each where
    // WSDL has it.
    QString sideBySide = plain;
    sideBySide.insert(sideBySide.indexOf(u"<service"_s), soap12Binding);
    sideBySide.insert(
        sideBySide.indexOf(u"</service>"_s),
        u"<port name=\"P12\" binding=\"tns:B12\"><soap12:address location=\"http://h/12\"/></port>"_s);
    // The SOAP 1.2 port gives no entry of its own, because the operation is already there over
    // SOAP 1.1. With one port left, the text needs neither port name nor mark.
    QTest::newRow("SOAP 1.1 and 1.2 ports side by side: the 1.1 port's")
        << one(definitions(schema(wrappedTypes) + sideBySide)) << QStringList{u"Op"_s}
        << u"http://h/svc"_s << u"\"urn:t/Op\""_s;

    // Q uses the same binding as P; the two differ in address alone.
    QString twoPorts = plain;
    twoPorts.insert(
        twoPorts.indexOf(u"</service>"_s),
        u"<port name=\"Q\" binding=\"tns:B\"><soap:address location=\"http://h/q\"/></port>"_s);
    QTest::newRow("two SOAP 1.1 ports: the port's name follows")
        << one(definitions(schema(wrappedTypes) + twoPorts))
        << QStringList{u"Op (P)"_s, u"Op (Q)"_s} << u"http://h/svc"_s << u"\"urn:t/Op\""_s;

    // op stays without a soapAction from here on, until a later row gives it another. A missing
    // one still yields a header value, the empty quoted string.
    op.action.clear();
    QTest::newRow("no soapAction, a relative address")
        << one(definitions(schema(wrappedTypes) + service(op, u"../svc.asmx"_s)))
        << QStringList{u"Op"_s} << u"http://h/svc.asmx"_s << u"\"\""_s;

    // Taken with its leading blank the address would not start with a scheme and would be resolved
    // against root's address.
    QTest::newRow("blanks around the address: trimmed, not resolved as relative")
        << one(definitions(schema(wrappedTypes) + service(op, u" http://h/other \n"_s)))
        << QStringList{u"Op"_s} << u"http://h/other"_s << u"\"\""_s;
    op.action = u" soapAction='urn:a\" X-Injected: q\\'"_s;
    QTest::newRow("a quote and a backslash in the soapAction: escaped inside the quotes")
        << one(definitions(schema(wrappedTypes) + service(op))) << QStringList{u"Op"_s}
        << u"http://h/svc"_s << u"\"urn:a\\\" X-Injected: q\\\\\""_s;

    // Turns binding, operation, body and address into SOAP 1.2 at once. The transport address has
    // soap/ and not soap: in it, so it stays as it is.
    QString only12 = plain;
    only12.replace(u"soap:"_s, u"soap12:"_s);
    QTest::newRow("only SOAP 1.2: marked, after the name")
        << one(definitions(schema(wrappedTypes) + only12)) << QStringList{u"Op (SOAP 1.2)"_s}
        << u"http://h/svc"_s << u"\"urn:t/Op\""_s;

    // A second operation, offered over SOAP 1.2 only: its port is counted, and shown.
    QString more = sideBySide;
    more.replace(u"</operation></portType>"_s,
                 u"</operation><operation name=\"More\"><input message=\"tns:OpRequest\"/>"
                 "<output message=\"tns:OpResponse\"/></operation></portType>"_s);
    // In this text the binding right before the service is the SOAP 1.2 one, inserted above. More
    // is therefore added to that binding and not to the SOAP 1.1 one.
    more.replace(u"</operation></binding><service"_s,
                 u"</operation><operation name=\"More\"><soap12:operation soapAction=\"\"/>"
                 "<input><soap12:body use=\"literal\"/></input><output><soap12:body "
                 "use=\"literal\"/></output></operation></binding><service"_s);
    // Op is listed once, through P, and More through P12. Two ports are in use, so both entries
    // name theirs, and the mark for SOAP 1.2 comes last.
    QTest::newRow("one operation over both, one over SOAP 1.2 only: the mark after the port")
        << one(definitions(schema(wrappedTypes) + more))
        << QStringList{u"Op (P)"_s, u"More (P12) (SOAP 1.2)"_s} << u"http://h/svc"_s
        << u"\"urn:t/Op\""_s;
}

void SampleWriterTest::listing()
{
    QFETCH(Documents, documents);
    QFETCH(QStringList, texts);
    QFETCH(QString, address);
    QFETCH(QString, soapAction);

    try {
        const std::unique_ptr<Description> description = read(documents, root);
        QStringList listed;
        for (const ListedOperation& operation : description->operations) {
            listed.append(operation.text);
        }
        QCOMPARE(listed, texts);
        // Index 0 is the first operation listed, so the order checked just above also decides
        // which address and action are expected.
        const OperationSample written = writeSample(*description, 0);
        QCOMPARE(written.url, address);
        QCOMPARE(written.soapAction, soapAction);
    } catch (const Failure& failure) {
        QFAIL(qPrintable(errorText(failure)));
    }
}

void SampleWriterTest::soap12AndAddressing_data()
{
    QTest::addColumn<Documents>("documents");
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("soapAction");
    // What the description's policy demands beyond the sample, in words. The sample itself does
    // not change with it.
    QTest::addColumn<QStringList>("alsoAsksFor");

    const QString soap12 = u"http://www.w3.org/2003/05/soap-envelope"_s;
    const QString wsa10 = u"http://www.w3.org/2005/08/addressing"_s;
    const QString address = u"http://h/Service.svc"_s;
    // The addressing headers' outline; the message id stands as urn:uuid:*.
    const auto headers = [](const QString& wsa, const QString& envelope, const QString& action,
                            const QString& anonymous, const QString& to) {
        // mustUnderstand is an attribute of the envelope's namespace, so it differs between SOAP
        // 1.1 and 1.2.
        const QString must = u" @{"_s + envelope + u"}mustUnderstand=1"_s;
        const QString n = u'{' + wsa + u'}';
        // The order is fixed: Action, MessageID, ReplyTo, To. Only Action and To carry
        // mustUnderstand, and To is the address of the port.
        return u"Header:\n"_s + n + u"Action"_s + must + u'=' + action + u'\n' + n +
               u"MessageID=urn:uuid:*\n"_s + n + u"ReplyTo\n  "_s + n + u"Address="_s + anonymous +
               u'\n' + n + u"To"_s + must + u'=' + to + u'\n';
    };
    const QString echo = u"{http://tempuri.org/}Echo\n  {http://tempuri.org/}text=string\n"_s;
    const QString echoAction = u"http://tempuri.org/IService/Echo"_s;
    const QString anonymous = wsa10 + u"/anonymous"_s;
    // The headers shared by the rows with an Echo operation, the 2005/08 namespace and the action
    // the description states.
    const QString wcfHeaders = headers(wsa10, soap12, echoAction, anonymous, address);

    Operation op;
    op.inputParts = wrappedIn;
    op.outputParts = wrappedOut;
    QString only12 = service(op);
    only12.replace(u"soap:"_s, u"soap12:"_s);
    // No policy and no UsingAddressing, so the request is a bare body. The soapAction is still
    // given in quotes, as for SOAP 1.1.
    QTest::newRow("SOAP 1.2 without addressing: no header")
        << one(definitions(schema(wrappedTypes) + only12)) << soap12
        << u"{urn:t}Op\n  {urn:t}a=string\n  {urn:t}b=string\n"_s << u"\"urn:t/Op\""_s
        << QStringList{};
    // Optional addressing is treated as wanted: a service that does not need the headers has said
    // that it accepts them.
    QTest::newRow("WCF, no security: optional wsam:Addressing, the input's wsaw:Action")
        << one(wcfWsHttp(WcfPolicy::optionalAddressing, address)) << soap12 << wcfHeaders + echo
        << u"\"http://tempuri.org/IService/Echo\""_s << QStringList{};
    // The request is the same as in the row before. Security and reliable messaging are not
    // written into it, but named so that the user learns what the service expects besides.
    QTest::newRow("WCF, message security and a reliable session")
        << one(wcfWsHttp(WcfPolicy::symmetricBinding + WcfPolicy::usingAddressing +
                             WcfPolicy::reliableSession,
                         address))
        << soap12 << wcfHeaders + echo << u"\"http://tempuri.org/IService/Echo\""_s
        << QStringList{u"message security"_s, u"reliable messaging"_s};
    // Transport security is a matter of the connection, not of the envelope, so nothing is
    // reported.
    QTest::newRow("WCF, transport security alone asks for nothing more")
        << one(wcfWsHttp(WcfPolicy::transportBinding + WcfPolicy::usingAddressing, address))
        << soap12 << wcfHeaders + echo << u"\"http://tempuri.org/IService/Echo\""_s
        << QStringList{};
    // The token would have to stand in the message itself, so this is message security although
    // the binding is a transport one.
    QTest::newRow("WCF, transport with a signed supporting token")
        << one(wcfWsHttp(WcfPolicy::transportBinding + WcfPolicy::signedSupportingTokens +
                             WcfPolicy::usingAddressing,
                         address))
        << soap12 << wcfHeaders + echo << u"\"http://tempuri.org/IService/Echo\""_s
        << QStringList{u"message security"_s};
    QTest::newRow("no wsaw:Action, no soapAction: the default action in both")
        << one(wcfWsHttp(WcfPolicy::usingAddressing, address, {}, {})) << soap12
        << headers(wsa10, soap12, u"http://tempuri.org/IService/EchoRequest"_s, anonymous,
                   address) +
               echo
        << u"\"http://tempuri.org/IService/EchoRequest\""_s << QStringList{};
    const QString submission = u"http://schemas.xmlsoap.org/ws/2004/08/addressing"_s;
    // The older namespace brings its own anonymous address, ending in /role/anonymous instead of
    // /anonymous; mixing the two would name an address the service does not know.
    QTest::newRow("the 2004/08 submission's namespace when the policy asks for it")
        << one(wcfWsHttp(WcfPolicy::submissionAddressing, address)) << soap12
        << headers(submission, soap12, echoAction, submission + u"/role/anonymous"_s, address) +
               echo
        << u"\"http://tempuri.org/IService/Echo\""_s << QStringList{};
    // A copy without a soapAction, so the action has to be made up. urn:t is a URN, and its parts
    // are joined with colons, not slashes: urn:t:PT:OpRequest.
    Operation unnamed = op;
    unnamed.action.clear();
    QString addressedPort = service(unnamed);
    // The port asks for addressing with an extension element, without any policy. The wsaw prefix
    // it needs is declared in the definitions below.
    addressedPort.replace(u"</port>"_s, u"<wsaw:UsingAddressing/></port>"_s);
    const QString soap11 = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
    QTest::newRow("SOAP 1.1, addressing asked by the port; a URN's default action")
        << one(definitions(schema(wrappedTypes) + addressedPort,
                           u" xmlns:wsaw=\"http://www.w3.org/2006/05/addressing/wsdl\""_s))
        << soap11
        << headers(wsa10, soap11, u"urn:t:PT:OpRequest"_s, anonymous, u"http://h/svc"_s) +
               u"{urn:t}Op\n  {urn:t}a=string\n  {urn:t}b=string\n"_s
        << u"\"urn:t:PT:OpRequest\""_s << QStringList{};
}

void SampleWriterTest::soap12AndAddressing()
{
    QFETCH(Documents, documents);
    QFETCH(QString, envelope);
    QFETCH(QString, expected);
    QFETCH(QString, soapAction);
    QFETCH(QStringList, alsoAsksFor);

    std::unique_ptr<Description> description;
    OperationSample written;
    OperationSample again;
    try {
        description = read(documents, root);
        QCOMPARE(description->operations.size(), 1);
        written = writeSample(*description, 0);
        // A second sample of the same operation, made to compare the message ids.
        again = writeSample(*description, 0);
    } catch (const Failure& failure) {
        QFAIL(qPrintable(errorText(failure)));
    }
    // The prefix soap stays the same for both versions; what it is bound to comes from the row.
    QVERIFY2(written.request.startsWith(
                 u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<soap:Envelope "
                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                 "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap=\""_s +
                 envelope + u'"'),
             qPrintable(written.request));
    QVERIFY(RequestPath::structureIsCorrect(written.request));
    // The form of a random UUID, version 4: the third group begins with 4 and the fourth with 8,
    // 9, a or b.
    static const QRegularExpression uuid(
        u"urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"_s);
    QString outlined = outline(written.request);
    // The id changes from run to run, so it is replaced by the fixed text that the expected
    // outlines hold.
    outlined.replace(uuid, u"urn:uuid:*"_s);
    QCOMPARE(outlined, expected);
    QCOMPARE(written.soapAction, soapAction);
    QCOMPARE(written.alsoAsksFor, alsoAsksFor);
    // Each sample written has a message id of its own.
    const QRegularExpressionMatch first = uuid.match(written.request);
    // An id is there exactly when the row expects addressing headers. Checking this first keeps a
    // missing id from being passed over by the condition below.
    QCOMPARE(first.hasMatch(), expected.contains(u"MessageID"_s));
    if (first.hasMatch()) {
        QVERIFY(first.captured() != uuid.match(again.request).captured());
    }
}

// Descriptions as toolkits and hand-written services have them, which the reader takes as
// servers do: the list, the notes for the status, the first operation's sample (none: it is not
// usable) and the attachments it does not send.
void SampleWriterTest::wild_data()
{
    QTest::addColumn<Documents>("documents");
    QTest::addColumn<QStringList>("texts");
    // What was read in a lenient way, in the words the status line shows.
    QTest::addColumn<QStringList>("notes");
    // Empty means that no sample can be written and that writing one has to throw.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("attachments");

    const QString wrapped = u"{urn:t}Op\n  {urn:t}a=string\n  {urn:t}b=string\n"_s;
    Operation op;
    op.inputParts = wrappedIn;
    op.outputParts = wrappedOut;
    const QString authType = u"<xsd:element name=\"Auth\"><xsd:complexType><xsd:sequence>"
                             "<xsd:element name=\"user\" type=\"xsd:string\"/>"
                             "</xsd:sequence></xsd:complexType></xsd:element>"_s;
    {
        // gSOAP and Axis: the header's part is a part of the input message itself.
        Operation header = op;
        // auth is now in the input message twice over: as its second part and, through inputExtra,
        // as the header. In the outline it may stand once, under Header:.
        header.inputParts = wrappedIn + u"<part name=\"auth\" element=\"tns:Auth\"/>"_s;
        header.inputExtra =
            u"<soap:header message=\"tns:OpRequest\" part=\"auth\" use=\"literal\"/>"_s;
        QTest::newRow("a header part of the input message: in the Header only")
            << one(definitions(schema(wrappedTypes + authType) + service(header)))
            << QStringList{u"Op"_s} << QStringList{}
            << u"Header:\n{urn:t}Auth\n  {urn:t}user=string\n"_s + wrapped << QStringList{};
    }
    const QString mime = u" xmlns:mime=\"http://schemas.xmlsoap.org/wsdl/mime/\""_s;
    const auto attached = [&](const QString& bodyParts) {
        // The operation is changed in a copy, so op stays as the later rows need it.
        QString text = service([&] {
            Operation a = op;
            a.inputParts = wrappedIn + u"<part name=\"file\" type=\"xsd:base64Binary\"/>"_s;
            return a;
        }());
        // bodyParts goes in place of %1, inside the soap:body tag. An empty string leaves the tag
        // without a parts attribute.
        text.replace(u"<input><soap:body use=\"literal\"/></input>"_s,
                     u"<input><mime:multipartRelated><mime:part><soap:body%1 use=\"literal\"/>"
                     "</mime:part><mime:part><mime:content part=\"file\" "
                     "type=\"application/octet-stream\"/></mime:part></mime:multipartRelated>"
                     "</input>"_s.arg(bodyParts));
        return one(definitions(schema(wrappedTypes) + text, mime));
    };
    QTest::newRow("attachments: the soap:body in the MIME part and its parts=")
        << attached(u" parts=\"parameters\""_s) << QStringList{u"Op"_s} << QStringList{} << wrapped
        << QStringList{u"file"_s};
    // Without parts= the body would stand for all parts of the message. file is bound to a
    // mime:content, so it is an attachment all the same and not written into the body.
    QTest::newRow("attachments: a soap:body without parts= leaves them out")
        << attached({}) << QStringList{u"Op"_s} << QStringList{} << wrapped
        << QStringList{u"file"_s};
    {
        // The binding has an operation that the port type lost: listed last, marked.
        QString gone = service(op);
        // Gone is put before Op in the binding. That it is listed last is therefore the reader's
        // order and not the document's, and index 0 remains a usable operation.
        gone.replace(u"<operation name=\"Op\"><soap:operation"_s,
                     u"<operation name=\"Gone\"><soap:operation soapAction=\"\"/><input>"
                     "<soap:body use=\"literal\"/></input></operation>"
                     "<operation name=\"Op\"><soap:operation"_s);
        QTest::newRow("an operation its port type lacks: last, not usable")
            << one(definitions(schema(wrappedTypes) + gone))
            << QStringList{u"Op"_s,
                           u"Gone (not usable: the operation Gone of the port type {urn:t}PT is "
                           "not defined)"_s}
            << QStringList{} << wrapped << QStringList{};
        // The whole description is still read: the missing port type makes its operation unusable,
        // and the list gives the reason.
        QString noPortType = service(op);
        noPortType.replace(u"type=\"tns:PT\""_s, u"type=\"tns:Missing\""_s);
        QTest::newRow("an undefined port type: not usable")
            << one(definitions(schema(wrappedTypes) + noPortType))
            << QStringList{u"Op (not usable: the port type {urn:t}Missing is not defined)"_s}
            << QStringList{} << QString() << QStringList{};
        // Renaming the message leaves the port type's reference to it hanging. The request could
        // still be built without the output, but the operation counts as unusable.
        QString noMessage = service(op);
        noMessage.replace(u"<message name=\"OpResponse\">"_s, u"<message name=\"Other\">"_s);
        QTest::newRow("an undefined output message: not usable")
            << one(definitions(schema(wrappedTypes) + noMessage))
            << QStringList{u"Op (not usable: the message {urn:t}OpResponse is not defined)"_s}
            << QStringList{} << QString() << QStringList{};
    }
    {
        // The WSDL's namespace is the default one: binding="B" names {wsdl}B, which no rule
        // resolves.
        QString unprefixed = service(op);
        // The parts keep element="tns:Op", since element is not among the three attributes: the
        // references within WSDL lose their prefix, those to the schema do not.
        for (const QString& attribute : {u"message"_s, u"type"_s, u"binding"_s}) {
            unprefixed.replace(attribute + u"=\"tns:"_s, attribute + u"=\""_s);
        }
        // Four names had to be looked up this way: B, PT, OpRequest and OpResponse. The note
        // spells out three and counts the rest.
        QTest::newRow("unprefixed references: resolved by their one definition")
            << one(definitions(schema(wrappedTypes) + unprefixed)) << QStringList{u"Op"_s}
            << QStringList{u"resolved by name: B, PT, OpRequest and 1 more"_s} << wrapped
            << QStringList{};
    }
    {
        QString blanks = service(op);
        // This matches the operation in the port type and in the binding, so both names carry the
        // blanks and still have to find each other. The note lists Op once.
        blanks.replace(u"operation name=\"Op\""_s, u"operation name=\" Op\t\""_s);
        blanks.replace(u"part name=\"parameters\""_s, u"part name=\"parameters \""_s);
        QTest::newRow("names with blanks around them: taken trimmed")
            << one(definitions(schema(wrappedTypes) + blanks)) << QStringList{u"Op"_s}
            << QStringList{u"names taken without their blanks: Op, parameters"_s} << wrapped
            << QStringList{};
    }
    {
        // A JMS port beside the HTTP one: only the HTTP one is listed (and not counted).
        QString jms = service(op);
        // The binding is a SOAP one and differs from the usual one by its transport, so the
        // transport is what keeps it out of the list.
        jms.replace(u"<service"_s,
                    u"<binding name=\"JmsB\" type=\"tns:PT\"><soap:binding style=\"document\" "
                    "transport=\"http://www.w3.org/2010/soapjms/\"/><operation name=\"Op\">"
                    "<soap:operation soapAction=\"\"/><input><soap:body use=\"literal\"/>"
                    "</input></operation></binding><service"_s);
        jms.replace(u"</service>"_s, u"<port name=\"JmsPort\" binding=\"tns:JmsB\">"
                                     "<soap:address location=\"jms:queue:q\"/></port></service>"_s);
        // Op stands without a port name: the port left out does not count as a second one.
        QTest::newRow("a JMS port: not listed")
            << one(definitions(schema(wrappedTypes) + jms)) << QStringList{u"Op"_s} << QStringList{}
            << wrapped << QStringList{};
    }
    {
        // Two services with a port of the same name, and a third port named apart.
        QString twice = service(op);
        // All three ports share the binding B and so offer the same operation three times, at
        // different addresses.
        twice += u"<service name=\"S2\"><port name=\"P\" binding=\"tns:B\">"
                 "<soap:address location=\"http://h/2\"/></port><port name=\"Q\" "
                 "binding=\"tns:B\"><soap:address location=\"http://h/q\"/></port>"
                 "</service>"_s;
        // Only P is ambiguous and gets its service in front; Q tells itself apart and stays short.
        QTest::newRow("ports of the same name in two services: service.port")
            << one(definitions(schema(wrappedTypes) + twice))
            << QStringList{u"Op (S.P)"_s, u"Op (S2.P)"_s, u"Op (Q)"_s} << QStringList{} << wrapped
            << QStringList{};
    }
}

void SampleWriterTest::wild()
{
    QFETCH(Documents, documents);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, notes);
    QFETCH(QString, expected);
    QFETCH(QStringList, attachments);

    std::unique_ptr<Description> description;
    try {
        description = read(documents, root);
    } catch (const Failure& failure) {
        QFAIL(qPrintable(errorText(failure)));
    }
    QStringList listed;
    for (const ListedOperation& operation : description->operations) {
        listed.append(operation.text);
        // The field unusable and the words in the text must agree, because one governs the choice
        // and the other is what the user reads.
        QCOMPARE(operation.unusable.isEmpty(), !operation.text.contains(u"not usable"_s));
    }
    QCOMPARE(listed, texts);
    QCOMPARE(description->notes, notes);
    if (expected.isEmpty()) {
        // Reading went through; the refusal comes when the sample is asked for. There is nothing
        // further to compare in such a row.
        QVERIFY_THROWS_EXCEPTION(Failure, writeSample(*description, 0));
        return;
    }
    try {
        const OperationSample written = writeSample(*description, 0);
        QVERIFY(RequestPath::structureIsCorrect(written.request));
        QCOMPARE(outline(written.request), expected);
        QCOMPARE(written.attachments, attachments);
    } catch (const Failure& failure) {
        QFAIL(qPrintable(errorText(failure)));
    }
}

void SampleWriterTest::failure_data()
{
    QTest::addColumn<Documents>("documents");
    QTest::addColumn<QString>("error");

    Operation op;
    op.inputParts = wrappedIn;
    op.outputParts = wrappedOut;
    QTest::newRow("no binding at all")
        << one(definitions(schema(wrappedTypes)))
        << u"Error: 1105 - The description has no SOAP 1.1 or SOAP 1.2 binding with a port"_s;
    // First the binding becomes a SOAP 1.2 one, then the text is cut before the service. What is
    // left is a valid binding that no port refers to.
    QString withoutPort = service(op);
    withoutPort.replace(u"soap:"_s, u"soap12:"_s);
    withoutPort.truncate(withoutPort.indexOf(u"<service"_s));
    QTest::newRow("a SOAP 1.2 binding without a port")
        << one(definitions(schema(wrappedTypes) + withoutPort))
        << u"Error: 1105 - The description has no SOAP 1.1 or SOAP 1.2 binding with a port"_s;
    // Only the binding element changes; operations and bodies keep their soap: prefix. The kind of
    // a binding is decided by that one element.
    QString http = service(op);
    http.replace(u"soap:binding"_s, u"http:binding"_s);
    QTest::newRow("an HTTP binding only")
        << one(definitions(schema(wrappedTypes) + http,
                           u" xmlns:http=\"http://schemas.xmlsoap.org/wsdl/http/\""_s))
        << u"Error: 1105 - The description has no SOAP 1.1 or SOAP 1.2 binding with a port"_s;
    // The schema is empty while the message still refers to tns:Op. The error gives the name with
    // its namespace written out, not with the prefix.
    QTest::newRow("an undefined element, named")
        << documentLiteral({}, wrappedIn, wrappedOut)
        << u"Error: 1109 - The element {urn:t}Op is not defined"_s;
    QTest::newRow("an undefined type, named")
        << typed(u"<xsd:sequence><xsd:element name=\"a\" type=\"tns:Missing\"/></xsd:sequence>"_s)
        << u"Error: 1109 - The type {urn:t}Missing is not defined"_s;
    {
        Operation header = op;
        // The header has a part but no message to take it from.
        header.inputExtra = u"<soap:header part=\"auth\" use=\"literal\"/>"_s;
        QTest::newRow("a soap:header without a message")
            << one(definitions(schema(wrappedTypes) + service(header)))
            << u"Error: 1109 - A soap:header names no message"_s;
    }
    // The line break puts the broken tag on the second line, so the error has to say 2:. The
    // column after it is left open.
    QTest::newRow("not XML, with line and column")
        << one(definitions(u"\n  <oops"_s))
        << u"Error: 1103 - http://h/dir/root.wsdl is not XML: 2:"_s;
    QTest::newRow("not a WSDL")
        << one(u"<html><body/></html>"_s)
        << u"Error: 1104 - http://h/dir/root.wsdl is not a WSDL: its root element is html"_s;
    // gone.wsdl is not in the map. The error shows the resolved address and not the relative one
    // from the import.
    QTest::newRow("a document that cannot be read, its URL")
        << one(definitions(u"<import location=\"gone.wsdl\"/>"_s))
        << u"Error: 1106 - http://h/dir/gone.wsdl cannot be read"_s;
    {
        QString jms = service(op);
        // The binding remains a SOAP one over another transport. That gives an error of its own,
        // 1113, and not the one for a missing binding.
        jms.replace(u"http://schemas.xmlsoap.org/soap/http"_s,
                    u"http://www.w3.org/2010/soapjms/"_s);
        QTest::newRow("JMS ports only: the transport named")
            << one(definitions(schema(wrappedTypes) + jms))
            << u"Error: 1113 - The description's SOAP ports are not over HTTP: their transport is "
               "http://www.w3.org/2010/soapjms/"_s;
    }
    {
        // An imported document of another namespace defines a binding B too.
        QString unprefixed = service(op);
        unprefixed.replace(u"binding=\"tns:B\""_s, u"binding=\"B\""_s);
        Documents documents =
            one(definitions(u"<import namespace=\"urn:o\" location=\"other.wsdl\"/>"_s +
                            schema(wrappedTypes) + unprefixed));
        // The replacement moves this document into urn:o, so B exists in urn:t and in urn:o.
        documents.insert(
            u"http://h/dir/other.wsdl"_s,
            definitions(u"<binding name=\"B\" type=\"tns:PT\"/>"_s)
                .replace(u"targetNamespace=\"urn:t\""_s, u"targetNamespace=\"urn:o\""_s));
        // Looking up by name alone needs a single definition; with two the reader does not choose.
        // The error shows how the reference was read: without a prefix it belongs to the WSDL
        // namespace.
        QTest::newRow("an unprefixed reference to two definitions of its name")
            << documents
            << u"Error: 1109 - The binding {http://schemas.xmlsoap.org/wsdl/}B of the port P is "
               "not defined"_s;
    }
    // Blanks around a name are trimmed, but one inside cannot be taken away without making another
    // name of it, and written as it is it would break the XML.
    QTest::newRow("a name with a blank inside stays refused")
        << typed(u"<xsd:sequence><xsd:element name=\"a b\" type=\"xsd:int\"/></xsd:sequence>"_s)
        << u"Error: 1111 - \"a b\" cannot be the name of an element or attribute"_s;
    // The source of the description decides: one read over http may not lead the reader to files
    // of the machine it runs on.
    QTest::newRow("a file: import from an http description")
        << one(definitions(u"<import location=\"file:///etc/passwd\"/>"_s))
        << u"Error: 1106 - file:///etc/passwd cannot be read: a description read over http names "
           "only http and https documents"_s;
}

void SampleWriterTest::failure()
{
    QFETCH(Documents, documents);
    QFETCH(QString, error);

    try {
        const std::unique_ptr<Description> description = read(documents, root);
        // Some errors arise in reading and others in writing the sample. Both calls stand in the
        // same block, so a row does not say which of them it expects to throw.
        writeSample(*description, 0);
        QFAIL("no failure");
    } catch (const Failure& failure) {
        // Compared by its start, because the text after it, as with the parse error's column, is
        // not fixed by the row.
        QVERIFY2(errorText(failure).startsWith(error), qPrintable(errorText(failure)));
    }
}

QTEST_GUILESS_MAIN(SampleWriterTest)
#include "test_sample_writer.moc"
