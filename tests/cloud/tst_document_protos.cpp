/*
 * Checks, with no server involved, the conversions beneath the document store: how a run of listen
 * responses turns into snapshots and failures, how resource names and field paths are built, and
 * how values cross to protobuf and back. message() builds one response from a short word;
 * listenSequences() feeds a row of them to a single ListenState and compares what comes out with
 * the row's second list. The other tests call the conversion functions directly and share no
 * state, so their order does not matter.
 */
#include "DocumentProtos.h"
#include "ListenState.h"

#include <QtTest>

#include <limits>

using namespace velmo;
using namespace velmo::firestore;

namespace {

const QString kProject = QStringLiteral("demo-velmo");
// Repeats kProject by hand, so the two change together: names() compares what DocumentNames builds
// from kProject with this text.
const std::string kRoot = "projects/demo-velmo/databases/(default)/documents/";
// Must stay below kRoot: objects like these are initialised in the order they are defined in the
// file.
const std::string kFollowed = kRoot + "hub/owner";

// One server message, from a short word: what the real service and the emulator send.
v1::ListenResponse message(const QString& word)
{
    v1::ListenResponse r;
    // Splits at the first colon: "CHANGE:1" gives the kind "CHANGE" and the argument "1", and a
    // word without a colon leaves the argument empty.
    const QString kind = word.section(':', 0, 0);
    const QString arg = word.section(':', 1);
    // mutable_target_change() creates the part inside r and selects it as the response's content,
    // so the returned pointer belongs to r.
    auto targetChange = [&r](v1::TargetChange::TargetChangeType type) {
        v1::TargetChange* change = r.mutable_target_change();
        change->set_target_change_type(type);
        return change;
    };
    if (kind == "ADD") {
        targetChange(v1::TargetChange::ADD)->add_target_ids(ListenState::kTargetId);
    } else if (kind == "CURRENT") {
        targetChange(v1::TargetChange::CURRENT)->add_target_ids(ListenState::kTargetId);
    } else if (kind == "RESET") {
        targetChange(v1::TargetChange::RESET)->add_target_ids(ListenState::kTargetId);
    } else if (kind == "NOCHANGE") { // for all targets, with a read time
        // Leaving the target ids empty is what sets this word apart from "NOCHANGE-target", which
        // has the same read time: the rows expect a snapshot after this one and none after the
        // other.
        targetChange(v1::TargetChange::NO_CHANGE)->mutable_read_time()->set_seconds(1800000000);
    } else if (kind == "NOCHANGE-target") {
        v1::TargetChange* change = targetChange(v1::TargetChange::NO_CHANGE);
        change->add_target_ids(ListenState::kTargetId);
        change->mutable_read_time()->set_seconds(1800000000);
    } else if (kind == "REMOVE-cause") {
        v1::TargetChange* change = targetChange(v1::TargetChange::REMOVE);
        change->add_target_ids(ListenState::kTargetId);
        // listenSequences() only asks whether the failure text is empty, so neither this code nor
        // the message is checked there.
        change->mutable_cause()->set_code(7);
        change->mutable_cause()->set_message("Missing or insufficient permissions.");
    } else if (kind == "CHANGE" || kind == "CHANGE-other") {
        v1::DocumentChange* change = r.mutable_document_change();
        // Both words carry the followed target's id, so the document's name is all that tells the
        // other document apart.
        change->mutable_document()->set_name(kind == "CHANGE" ? kFollowed : kRoot + "hub/other");
        (*change->mutable_document()->mutable_fields())["n"].set_integer_value(arg.toLongLong());
        change->add_target_ids(ListenState::kTargetId);
    } else if (kind == "DELETE") {
        r.mutable_document_delete()->set_document(kFollowed);
    } else if (kind == "REMOVE-doc") {
        r.mutable_document_remove()->set_document(kFollowed);
    } else {
        // Ends the whole run: a misspelt word in a row would otherwise pass as an empty response.
        qFatal("unknown message %s", qPrintable(word));
    }
    return r;
}

} // namespace

// QtTest runs the private slots as tests; one ending in _data fills the table over which its
// namesake then runs, once per row.
class TestDocumentProtos : public QObject {
    Q_OBJECT

private slots:
    // What a listener delivers for each order of messages: "missing", "n=<value>" per snapshot,
    // "failure" for a dropped target.
    void listenSequences_data()
    {
        // QFETCH finds columns by name while the test runs, so names and types here must match
        // those in listenSequences().
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("delivered");
        QTest::newRow("service: missing at start")
            << QStringList {"ADD", "CURRENT", "NOCHANGE"} << QStringList {"missing"};
        // n=1 comes before CURRENT and waits for the first NOCHANGE; CHANGE:2 and DELETE then each
        // need only the NOCHANGE after them. Eight messages give three snapshots.
        QTest::newRow("service: exists at start, changed, deleted")
            << QStringList {"ADD", "CHANGE:1", "CURRENT", "NOCHANGE", "CHANGE:2", "NOCHANGE", "DELETE", "NOCHANGE"}
            << QStringList {"n=1", "n=2", "missing"};
        QTest::newRow("service: removed from the target") << QStringList {"ADD", "CHANGE:1", "CURRENT", "NOCHANGE",
            "REMOVE-doc", "NOCHANGE"} << QStringList {"n=1", "missing"};
        // After a RESET the target is told again from nothing. The second RESET is followed by no
        // CHANGE, so CURRENT and NOCHANGE now mean that the document is missing.
        QTest::newRow("emulator: missing, created, deleted") << QStringList {"ADD", "CURRENT", "NOCHANGE", "RESET",
            "CHANGE:1", "CURRENT", "NOCHANGE", "RESET", "CURRENT", "NOCHANGE"}
                                                             << QStringList {"missing", "n=1", "missing"};
        QTest::newRow("nothing before current") << QStringList {"ADD", "CHANGE:1", "NOCHANGE"} << QStringList {};
        // RESET takes back the earlier CURRENT, so CHANGE:2 stays undelivered at the last
        // NOCHANGE; the one "missing" dates from before the reset.
        QTest::newRow("a reset is not current")
            << QStringList {"ADD", "CURRENT", "NOCHANGE", "RESET", "CHANGE:2", "NOCHANGE"} << QStringList {"missing"};
        QTest::newRow("a target's own no-change is not consistent")
            << QStringList {"ADD", "CURRENT", "NOCHANGE-target"} << QStringList {};
        QTest::newRow("no-change without news delivers nothing")
            << QStringList {"ADD", "CURRENT", "NOCHANGE", "NOCHANGE", "NOCHANGE"} << QStringList {"missing"};
        QTest::newRow("another document is ignored")
            << QStringList {"ADD", "CURRENT", "NOCHANGE", "CHANGE-other:5", "NOCHANGE"} << QStringList {"missing"};
        QTest::newRow("target dropped with a cause") << QStringList {"ADD", "REMOVE-cause"} << QStringList {"failure"};
    }
    void listenSequences()
    {
        QFETCH(QStringList, messages);
        QFETCH(QStringList, delivered);
        // One state serves the whole row, because what a message delivers depends on those before
        // it.
        ListenState state(DocumentNames(kProject), kFollowed);
        QStringList got;
        for (const QString& word : messages) {
            v1::ListenResponse r = message(word);
            const ListenState::Step step = state.apply(r);
            if (!step.failure.isEmpty())
                got.append("failure");
            if (step.snapshot) {
                QCOMPARE(step.snapshot->path, "hub/owner");
                got.append(step.snapshot->exists
                        ? QStringLiteral("n=%1").arg(step.snapshot->fields.value("n").toInteger())
                        : QStringLiteral("missing"));
            }
        }
        QCOMPARE(got, delivered);
    }

    // A field name from a caller addresses exactly that top-level field.
    void fieldPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("identifier") << "onlineClients"
                                    << "onlineClients";
        QTest::newRow("underscore and digits") << "_v2"
                                               << "_v2";
        QTest::newRow("starts with a digit") << "4KTV"
                                             << "`4KTV`";
        // Unquoted, a.b would address the field b inside a map a.
        QTest::newRow("dot") << "a.b"
                             << "`a.b`";
        QTest::newRow("space and dash") << "PS-5 Pro"
                                        << "`PS-5 Pro`";
        // Without the C++ escapes the name is a`b\c and the path `a\`b\\c`: a backslash goes
        // before the back-quote and before the backslash.
        QTest::newRow("back-quote and backslash") << "a`b\\c"
                                                  << "`a\\`b\\\\c`";
        // A letter outside ASCII is enough to need the quotes.
        QTest::newRow("unicode") << "Kɔfi"
                                 << "`Kɔfi`";
    }
    void fieldPaths()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(QString::fromStdString(fieldPath(name)), path);
    }

    // A document path has an even number of segments and a collection path an odd one; the wrong
    // kind yields no name at all.
    void names()
    {
        const DocumentNames names(kProject);
        QCOMPARE(names.database(), "projects/demo-velmo/databases/(default)");
        QCOMPARE(names.document("hub/owner").value_or(""), kFollowed);
        QVERIFY(!names.document("hub"));
        QVERIFY(!names.document("hub/owner/plays"));
        QCOMPARE(names.collection("hub/owner/plays").value_or(""), kRoot + "hub/owner/plays");
        QVERIFY(!names.collection("hub/owner"));
        // Four segments are the right count for a document, so the "." alone must cause the
        // refusal.
        QVERIFY(!names.document("hub/./x/y"));
        QCOMPARE(names.pathOf(kFollowed), "hub/owner");
    }

    // Every value survives the way to its protobuf form and back, with its type.
    void valuesConvert_data()
    {
        QTest::addColumn<DocumentValue>("value");
        // Going through a double would show here: 9223372036854775807 would round up to
        // 9223372036854775808.
        QTest::newRow("largest integer") << DocumentValue(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest integer") << DocumentValue(std::numeric_limits<qint64>::min());
        QTest::newRow("whole double") << DocumentValue(2.0);
        // The length is given because the first byte is zero, where a plain C string would end.
        QTest::newRow("bytes") << DocumentValue::bytes(QByteArray("\x00\xff", 2));
        QTest::newRow("reference") << DocumentValue::reference(
            QStringLiteral("projects/p/databases/(default)/documents/a/b"));
        QTest::newRow("geo point") << DocumentValue::geoPoint(-90.0, 180.0);
        // Holds a null inside an array, a dot in a key and an empty key. These are map keys, not
        // field paths, so they must come back unquoted.
        QTest::newRow("nested") << DocumentValue(DocumentFields {
            {"a.b", DocumentArray {DocumentValue(), true, DocumentFields {{"", QStringLiteral("é")}}}}});
    }
    void valuesConvert()
    {
        QFETCH(DocumentValue, value);
        v1::Value proto;
        toProto(value, &proto);
        QVERIFY(fromProto(proto) == value);
        QCOMPARE(fromProto(proto).type(), value.type());
    }

    // Timestamps keep their microseconds on both sides of 1970.
    void timestamps_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("nanos");
        QTest::newRow("after") << qint64(1797429787123456) << qint64(1797429787) << 123456000;
        // Nanos count forwards even before 1970, so the seconds round down: -1000001 microseconds
        // are -2 s plus 999999000 ns.
        QTest::newRow("before") << qint64(-1000001) << qint64(-2) << 999999000;
        QTest::newRow("epoch") << qint64(0) << qint64(0) << 0;
    }
    void timestamps()
    {
        QFETCH(qint64, micros);
        QFETCH(qint64, seconds);
        QFETCH(int, nanos);
        v1::Value proto;
        toProto(DocumentValue::timestamp(micros), &proto);
        // QCOMPARE wants one type on both sides, and protobuf's 64-bit integer need not be the
        // same C++ type as qint64.
        QCOMPARE(qint64(proto.timestamp_value().seconds()), seconds);
        QCOMPARE(proto.timestamp_value().nanos(), nanos);
        QCOMPARE(fromProto(proto).toMicroseconds(), micros);
        // Milliseconds round down as well: -1000.001 becomes -1001, where plain division would
        // give -1000. The literal fits the single negative row; another one would need its own.
        QCOMPARE(fromProto(proto).toDateTime().toMSecsSinceEpoch(), micros >= 0 ? micros / 1000 : -1001);
    }
};

QTEST_GUILESS_MAIN(TestDocumentProtos)
#include "tst_document_protos.moc"
