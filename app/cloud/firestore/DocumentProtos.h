#pragma once

#include "cloud/DocumentStore.h"

#include <google/firestore/v1/document.pb.h>

#include <optional>
#include <string>

namespace velmo::firestore {

namespace v1 = google::firestore::v1;

// The names one database gives its documents: "projects/P/databases/(default)/documents/hub/UID".
class DocumentNames {
public:
    explicit DocumentNames(const QString& projectId);

    // "projects/P/databases/(default)": also the value of the routing header every call carries.
    const std::string& database() const { return m_database; }
    // The full name of a document or collection path ("hub/UID"); none when `path` is not a path of
    // that kind (see isPath).
    std::optional<std::string> document(const QString& path) const;
    std::optional<std::string> collection(const QString& path) const;
    // The documents root itself: the parent of top-level collections.
    std::string root() const { return m_root; }
    // The path of a full document name, relative to the documents root.
    QString pathOf(const std::string& name) const;

private:
    std::string m_database;
    std::string m_root; // m_database + "/documents"
};

// Whether `path` names a document (an even number of segments) or a collection (odd): segments
// separated by "/", none empty, none "." or "..". Anything else would address something other than
// what the caller named.
bool isPath(const QString& path, bool document);

// A top-level field name as a field path of an update mask or a query: back-quoted (back-quotes and
// backslashes escaped) unless it is a plain identifier, so that a dot or a quote stays part of the name.
std::string fieldPath(const QString& name);

void toProto(const DocumentValue& value, v1::Value* out);
void toProto(const DocumentFields& fields, google::protobuf::Map<std::string, v1::Value>* out);
DocumentValue fromProto(const v1::Value& value);
DocumentFields fromProto(const google::protobuf::Map<std::string, v1::Value>& fields);

// A document that exists, as the program sees it.
DocumentSnapshot snapshotOf(const v1::Document& document, const DocumentNames& names);

} // namespace velmo::firestore
