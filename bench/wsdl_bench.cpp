// A description of 10,000 operations (about 10 MB) read, resolved and listed, and one sample
// written, each beside libxml2's plain parse of the same bytes into its tree; the memory the
// reading takes at its peak beside the tree's; and at 10,000, 30,000 and 88,000 operations the
// reading with the first sample beside libxml2's streaming reader and its tree.

#include "wsdl_bench.h"

#include "bench_support.h"
#include "table_reporter.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <malloc.h>
#include <memory>
#include <wsdl/description_loader.h>
#include <wsdl/sample_writer.h>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

int operationCount()
{
    return smoke() ? 100 : 10000;
}

// Built on the first call and kept, so the reading and the libxml2 baselines work on the very same
// bytes.
const QByteArray& description()
{
    static const QByteArray made = wsdlOfOperations(operationCount());
    return made;
}

} // namespace

// Each operation as a service of .NET or Java describes it: a wrapper of four fields in, one
// result out, with its messages, port type operation and binding operation; about 1 kB each.
QByteArray wsdlOfOperations(int count)
{
    // One pass over the operations fills four sections, which are joined at the end in the order a
    // WSDL holds them.
    QByteArray types;
    QByteArray messages;
    QByteArray portType;
    QByteArray binding;
    for (int i = 0; i < count; ++i) {
        // Numbering starts at 0, and other benchmarks rely on the name Operation0: one replaces it
        // with a very long name, another looks for it in the sample shown.
        const QByteArray n = "Operation" + QByteArray::number(i);
        // The address field names a type declared once for the whole schema, so each operation
        // gives the reader a reference to resolve besides its built-in types.
        types += "<s:element name=\"" + n +
                 "\"><s:complexType><s:sequence>"
                 "<s:element minOccurs=\"0\" name=\"customerId\" type=\"s:int\"/>"
                 "<s:element minOccurs=\"0\" name=\"name\" type=\"s:string\"/>"
                 "<s:element minOccurs=\"0\" name=\"address\" type=\"tns:Address\"/>"
                 "<s:element minOccurs=\"0\" name=\"amount\" type=\"s:decimal\"/>"
                 "</s:sequence></s:complexType></s:element>\n"
                 "<s:element name=\"" +
                 n +
                 "Response\"><s:complexType><s:sequence>"
                 "<s:element minOccurs=\"0\" name=\"" +
                 n +
                 "Result\" type=\"s:string\"/>"
                 "</s:sequence></s:complexType></s:element>\n";
        // These names tie the sections together: the port type's Operation7 names the message
        // Operation7SoapIn, whose part names the element Operation7. A change to one spelling has
        // to be made in all of them.
        messages += "<wsdl:message name=\"" + n +
                    "SoapIn\"><wsdl:part name=\"parameters\" "
                    "element=\"tns:" +
                    n + "\"/></wsdl:message>\n<wsdl:message name=\"" + n +
                    "SoapOut\"><wsdl:part name=\"parameters\" element=\"tns:" + n +
                    "Response\"/></wsdl:message>\n";
        portType += "<wsdl:operation name=\"" + n + "\"><wsdl:input message=\"tns:" + n +
                    "SoapIn\"/><wsdl:output message=\"tns:" + n + "SoapOut\"/></wsdl:operation>\n";
        binding += "<wsdl:operation name=\"" + n +
                   "\"><soap:operation soapAction=\"http://tempuri.org/" + n +
                   "\" style=\"document\"/><wsdl:input><soap:body use=\"literal\"/></wsdl:input>"
                   "<wsdl:output><soap:body use=\"literal\"/></wsdl:output></wsdl:operation>\n";
    }
    // The fetch in the window benchmark takes a body as complete only if it ends with the closing
    // definitions tag and a newline, so the last characters here must stay as they are.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<wsdl:definitions "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
           "xmlns:tns=\"http://tempuri.org/\" xmlns:s=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
           "targetNamespace=\"http://tempuri.org/\">\n"
           "<wsdl:types><s:schema elementFormDefault=\"qualified\" "
           "targetNamespace=\"http://tempuri.org/\">\n"
           "<s:complexType name=\"Address\"><s:sequence><s:element name=\"street\" "
           "type=\"s:string\"/>"
           "<s:element name=\"city\" type=\"s:string\"/></s:sequence>"
           "<s:attribute name=\"country\" type=\"s:string\" "
           "use=\"required\"/></s:complexType>\n" +
           types + "</s:schema></wsdl:types>\n" + messages +
           "<wsdl:portType name=\"ServiceSoap\">\n" + portType +
           "</wsdl:portType>\n<wsdl:binding name=\"ServiceSoap\" type=\"tns:ServiceSoap\">"
           "<soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>\n" +
           binding +
           "</wsdl:binding>\n<wsdl:service name=\"Service\"><wsdl:port name=\"ServiceSoap\" "
           "binding=\"tns:ServiceSoap\"><soap:address location=\"http://h/Service.asmx\"/>"
           "</wsdl:port></wsdl:service></wsdl:definitions>\n";
}

namespace {

std::unique_ptr<Description> readBench()
{
    // The callback hands back the prepared bytes whatever address it is asked for, so no service
    // has to run at that URL.
    auto read = readDescription(QUrl(u"http://h/Service.asmx?wsdl"_s),
                                [](const QUrl&) { return description(); });
    // A reading that lost operations would look fast, so a wrong count ends the whole run instead
    // of giving a figure.
    if (read->operations.size() != operationCount()) {
        qFatal("the benchmark's description lists %d operations", int(read->operations.size()));
    }
    return read;
}

// Building the tree and freeing it both belong to the baseline's time. The size is passed as an
// int, which bounds the input below 2 GiB.
void plainParse(const QByteArray& bytes)
{
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) {
        qFatal("libxml2 does not parse the benchmark's bytes");
    }
    xmlFreeDoc(doc);
}

// As the window reads a description: read, resolved and listed, and the first operation's
// sample written; at sizes that show how it grows.
void registerWsdlGrowth()
{
    for (const int operations : {10000, 30000, 88000}) {
        // A smoke run takes a hundredth: 100, 300 and 880 operations.
        const int count = smoke() ? operations / 100 : operations;
        // The buffer is shared because the lambdas are copied into the benchmarks and are called
        // after this function has returned; all the copies for one size then use one document,
        // built at the first call.
        const auto bytes = std::make_shared<QByteArray>();
        const auto made = [bytes, count]() -> const QByteArray& {
            if (bytes->isEmpty()) {
                *bytes = wsdlOfOperations(count);
            }
            return *bytes;
        };
        // The program's side of both pairs below: the description is read anew at each call and
        // the sample of operation 0 written from it.
        const auto readAndSample = [made, count] {
            auto read = readDescription(QUrl(u"http://h/Service.asmx?wsdl"_s),
                                        [made](const QUrl&) { return made(); });
            if (read->operations.size() != count) {
                qFatal("the benchmark's description lists %d operations",
                       int(read->operations.size()));
            }
            // Keeps the compiler from dropping a sample that nothing else uses.
            benchmark::DoNotOptimize(writeSample(*read, 0));
        };
        const std::string size = std::to_string(count) + " operations";
        const std::string figure =
            "WSDL: read, resolved, listed and the first sample written, " + size;
        // The same work is registered twice, under two figures, because a figure has room for one
        // baseline. The goal is left empty for both.
        registerPair(figure + " (baseline: libxml2's streaming reader over the same bytes)", "",
                     readAndSample, [made] { streamingParse(made()); });
        registerPair(figure + " (baseline: libxml2's parse of the same bytes into its tree)", "",
                     readAndSample, [made] { plainParse(made()); });
    }
}

} // namespace

void streamingParse(const QByteArray& bytes)
{
    xmlTextReaderPtr reader =
        xmlReaderForMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Starting at 1 makes a reader that could not be created end in the fatal error below, since
    // the loop is then skipped and the result stays 1.
    int result = 1;
    // Each call moves on by one node and returns 1; 0 means the end of the document and a negative
    // value an error, so only 0 counts as read through.
    while (reader != nullptr && (result = xmlTextReaderRead(reader)) == 1) {
    }
    xmlFreeTextReader(reader);
    if (result != 0) {
        qFatal("libxml2's reader does not read the benchmark's bytes");
    }
}

void registerWsdlBenchmarks()
{
    // The size is part of the name, so the document is built here, at registration, even if a
    // filter later leaves these benchmarks out. The integer division keeps one decimal of a
    // million bytes: 10,480,000 bytes give 104, then 10.4, printed as 10.400000 and cut to "10.4".
    const std::string size =
        std::to_string(operationCount()) + " operations, " +
        std::to_string(int(description().size() / 100000) / 10.0).substr(0, 4) + " MB";
    registerPair(
        "WSDL: read, resolved and listed, " + size +
            " (baseline: libxml2's parse of the same bytes into its tree)",
        "< 1000 ms", [] { benchmark::DoNotOptimize(readBench()); },
        [] { plainParse(description()); });

    // Static, so that the lambdas without captures can reach them and they last until the
    // benchmarks run. The two sides of the sample figure and the memory benchmark share them.
    static std::unique_ptr<Description> read;
    static QByteArray sampleBytes;
    registerPair(
        "WSDL: one sample request written, of " + size +
            " (baseline: libxml2's parse of the sample's bytes)",
        "< 10 ms",
        [] {
            // Only the first call reads the description; later calls write the sample alone. The
            // operation is taken from the middle, index 5000 of 10,000.
            if (!read) {
                read = readBench();
                sampleBytes = writeSample(*read, operationCount() / 2).request.toUtf8();
            }
            benchmark::DoNotOptimize(writeSample(*read, operationCount() / 2));
        },
        [] {
            // This side prepares its own input when it runs first or alone. It tests the bytes
            // rather than the description, because the memory benchmark drops the description but
            // leaves the bytes.
            if (sampleBytes.isEmpty()) {
                read = readBench();
                sampleBytes = writeSample(*read, operationCount() / 2).request.toUtf8();
            }
            plainParse(sampleBytes);
        });

    const std::string memory = "WSDL: memory at the peak of reading " + size +
                               " (baseline: libxml2's tree of the same bytes)";
    TableReporter::describe(memory, "< 4 x the document's size");
    // Only the "ours" side is registered: one run measures both growths and passes the tree's on
    // as a counter.
    benchmark::RegisterBenchmark((memory + "/ours").c_str(), [memory](benchmark::State& state) {
        for (auto _ : state) {
            // Lets go of the description kept for the sample benchmarks, so that the trim below
            // can give its memory back.
            read.reset();
            // The document is in memory before the first level is taken, so its own bytes count in
            // neither growth.
            const QByteArray& bytes = description();
            malloc_trim(0); // what the benchmarks before freed goes back, so the growth shows
            const double before = statusMb("VmRSS");
            // VmHWM is the highest level the process has reached, so it has to be brought down
            // before each measurement or an earlier peak would be read. With 60 MB before and a
            // peak of 95 MB, the reading took 35 MB.
            resetPeak();
            auto held = readBench();
            const double peak = statusMb("VmHWM") - before;
            // The description is freed and its pages returned before the tree's starting level is
            // taken; otherwise the tree could grow into that memory and seem smaller than it is.
            held.reset();
            malloc_trim(0);
            const double beforeTree = statusMb("VmRSS");
            resetPeak();
            xmlDocPtr doc =
                xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
            const double tree = statusMb("VmHWM") - beforeTree;
            xmlFreeDoc(doc);
            state.counters["MB"] = peak;
            // The reporter splits this name at the bars into figure, side and unit, which puts the
            // tree's growth in the baseline column of the same row.
            state.counters[memory + "|baseline|MB"] = tree;
            state.counters["document MB"] = double(bytes.size()) / 1048576.0;
        }
    })->Iterations(1);
    registerWsdlGrowth();
}
