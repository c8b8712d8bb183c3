#pragma once

#include "cloud/DocumentValue.h"
#include "core/Result.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmo {

class AppContext;
class DocumentStore;

// The cloud collection where new versions of the program are announced.
inline constexpr QLatin1StringView kVersionCollection("pelk_desktop_versions");

// The running program's version number: its version text's first five characters read as a decimal
// number ("1.035" is 1.035). None when there are fewer, or they are not one number ("1.0.3").
std::optional<double> versionNumber(const QString& versionText);

// A newer version as its document announces it.
struct VersionOffer {
    DocumentValue version; // a number, shown as the document holds it
    QString url;
    QStringList changelog;
};

// The newest version above the running one, if any (the version query: greater than, descending,
// at most one). Fails for a version text that gives no number and for a failed query.
void findNewerVersion(DocumentStore& documents, const QString& versionText, QObject* context,
                      std::function<void(Result<std::optional<VersionOffer>>)> done);

// The background check after start-up: `newVersion` says whether a newer version exists (false
// when the query fails); a version text that gives no number leaves it as it is.
void checkForNewVersion(AppContext& ctx, const QString& versionText, std::function<void()> done = {});

} // namespace velmo
