/*
 * Reads a version number out of the program's version text and asks the document store for the
 * highest announced version above it. The answer travels back through a callback as a failure, an
 * empty option or the offer built from the one document found. The background check sits on top of
 * that search and boils its answer down to one stored preference.
 */
#include "VersionCheck.h"

#include "cloud/DocumentStore.h"
#include "context/AppContext.h"
#include "prefs/Preferences.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>

namespace velmo {

std::optional<double> versionNumber(const QString& versionText)
{
    // "1.03" is too short and gives nothing, while "1.0352" is cut to "1.035".
    if (versionText.size() < 5)
        return std::nullopt;
    const QString head = versionText.left(5);
    // Digits with at most one point: "1.035", "10000", ".5000"; not "1.0.3", "1e+05" or " 1.03".
    static const QRegularExpression number(QStringLiteral("^(?=.*[0-9])[0-9]*\\.?[0-9]*$"));
    if (!number.match(head).hasMatch())
        return std::nullopt;
    return head.toDouble();
}

void findNewerVersion(DocumentStore& documents, const QString& versionText, QObject* context,
                      std::function<void(Result<std::optional<VersionOffer>>)> done)
{
    using Answer = Result<std::optional<VersionOffer>>;
    const std::optional<double> running = versionNumber(versionText);
    if (!running) {
        QObject* owner = context ? context : QCoreApplication::instance();
        // The failure waits for the event loop, so `done` does not run before this call has
        // returned.
        QTimer::singleShot(0, owner, [done, versionText] {
            done(Answer::failure(QStringLiteral("The version %1 is not a number").arg(versionText)));
        });
        return;
    }
    DocumentQuery query;
    query.collection = QString(kVersionCollection);
    query.field = QStringLiteral("version");
    query.op = DocumentQuery::Op::Greater;
    query.value = *running;
    query.orderBy = QStringLiteral("version");
    // Descending order with a limit of one yields the highest match: 1.05 when 1.04 and 1.05 are
    // both above the running version.
    query.descending = true;
    query.limit = 1;
    documents.query(query, context, [done](Result<QList<DocumentSnapshot>> found) {
        if (!found)
            return done(Answer::failure(found.error()));
        // Nothing newer is a success with an empty option, which callers can tell from a failed
        // query.
        if (found->isEmpty())
            return done(Answer(std::optional<VersionOffer>()));
        const DocumentFields& fields = found->first().fields;
        VersionOffer offer;
        offer.version = fields.value(QStringLiteral("version"));
        offer.url = fields.value(QStringLiteral("url")).toString();
        for (const DocumentValue& line : fields.value(QStringLiteral("changelog")).toArray())
            offer.changelog.append(line.isString() ? line.toString() : line.toText());
        done(Answer(std::optional<VersionOffer>(offer)));
    });
}

void checkForNewVersion(AppContext& ctx, const QString& versionText, std::function<void()> done)
{
    // `ctx` is captured by reference and must still exist when the answer arrives.
    findNewerVersion(ctx.documents(), versionText, nullptr,
                     [&ctx, versionText, done](Result<std::optional<VersionOffer>> found) {
        if (found)
            ctx.prefs().set(pref::newVersion, found->has_value());
        else if (versionNumber(versionText))
            ctx.prefs().set(pref::newVersion, false); // the query failed
        if (done)
            done();
    });
}

} // namespace velmo
