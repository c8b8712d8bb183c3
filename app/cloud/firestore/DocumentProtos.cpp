/*
 * Translates between the program's document values and Firestore's protobuf messages, and builds
 * the names and field paths that requests carry. A path of the wrong kind yields no name, and the
 * store then refuses the call before sending anything. Values go through pairs of overloads that
 * call each other, one for a single value and one for a map of fields, so nested data is converted
 * by recursion.
 */
#include "DocumentProtos.h"

#include <QTimeZone>

namespace velmo::firestore {

namespace {

constexpr qint64 kMicrosPerSecond = 1000000;

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division rounds toward zero, so one is taken off when there is a remainder and the signs
    // differ: -1 / 1000000 gives 0, corrected to -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string& text)
{
    // The explicit size keeps text after an embedded NUL character.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

qint64 microsOf(const google::protobuf::Timestamp& t)
{
    // Digits below a microsecond are cut off: 1999 nanoseconds count as 1 microsecond.
    return t.seconds() * kMicrosPerSecond + t.nanos() / 1000;
}

void setMicros(qint64 micros, google::protobuf::Timestamp* out)
{
    // A protobuf Timestamp needs nanos from 0 to 999999999 even before 1970, hence the floor. For
    // -1 microsecond this gives seconds -1 and nanos 999999000, which microsOf() turns back into
    // -1.
    const qint64 seconds = floorDiv(micros, kMicrosPerSecond);
    out->set_seconds(seconds);
    out->set_nanos(int((micros - seconds * kMicrosPerSecond) * 1000));
}

bool plainIdentifier(const QString& name)
{
    // Digits may follow but not lead. Letters outside ASCII fail the test below, so such a name
    // gets quoted.
    if (name.isEmpty() || name.front().isDigit())
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
    });
}

} // namespace

// m_root is built from m_database, so m_database must stay declared first in the class.
DocumentNames::DocumentNames(const QString& projectId)
    : m_database("projects/" + utf8(projectId) + "/databases/(default)"), m_root(m_database + "/documents")
{
}

std::optional<std::string> DocumentNames::document(const QString& path) const
{
    if (!isPath(path, true))
        return std::nullopt;
    return m_root + "/" + utf8(path);
}

std::optional<std::string> DocumentNames::collection(const QString& path) const
{
    if (!isPath(path, false))
        return std::nullopt;
    return m_root + "/" + utf8(path);
}

QString DocumentNames::pathOf(const std::string& name) const
{
    const std::string prefix = m_root + "/";
    // A name outside this database's documents root comes back whole instead of being cut at the
    // wrong place.
    return fromUtf8(name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name);
}

bool isPath(const QString& path, bool document)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    // The parity of the segments tells the kinds apart: "hub/UID" has two and is a document, "hub"
    // has one and is a collection.
    if (path.isEmpty() || (segments.size() % 2 == 0) != document)
        return false;
    return std::none_of(segments.begin(), segments.end(),
        [](const QString& s) { return s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."); });
}

std::string fieldPath(const QString& name)
{
    if (plainIdentifier(name))
        return utf8(name);
    QString quoted = name;
    // Backslashes go first; in the other order, the ones added before back-quotes would be doubled
    // themselves.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return utf8(QLatin1Char('`') + quoted + QLatin1Char('`'));
}

void toProto(const DocumentValue& value, v1::Value* out)
{
    switch (value.type()) {
    case DocumentValue::Type::Null:
        out->set_null_value(google::protobuf::NULL_VALUE);
        break;
    case DocumentValue::Type::Bool:
        out->set_boolean_value(value.toBool());
        break;
    case DocumentValue::Type::Integer:
        out->set_integer_value(value.toInteger());
        break;
    case DocumentValue::Type::Double:
        out->set_double_value(value.toDouble());
        break;
    case DocumentValue::Type::String:
        out->set_string_value(utf8(value.toString()));
        break;
    case DocumentValue::Type::Timestamp:
        setMicros(value.toMicroseconds(), out->mutable_timestamp_value());
        break;
    case DocumentValue::Type::Array: {
        // Asking for the mutable array already selects the array kind, so an empty list is sent as
        // an empty array and not as a value with no kind set. The map case below works the same
        // way.
        v1::ArrayValue* array = out->mutable_array_value();
        const DocumentArray items = value.toArray();
        array->mutable_values()->Reserve(int(items.size()));
        for (const DocumentValue& item : items)
            toProto(item, array->add_values());
        break;
    }
    case DocumentValue::Type::Map:
        toProto(value.toMap(), out->mutable_map_value()->mutable_fields());
        break;
    case DocumentValue::Type::Bytes: {
        const QByteArray bytes = value.toBytes();
        out->set_bytes_value(bytes.constData(), size_t(bytes.size()));
        break;
    }
    case DocumentValue::Type::Reference:
        out->set_reference_value(utf8(value.toReference()));
        break;
    case DocumentValue::Type::GeoPoint:
        out->mutable_geo_point_value()->set_latitude(value.latitude());
        out->mutable_geo_point_value()->set_longitude(value.longitude());
        break;
    }
}

void toProto(const DocumentFields& fields, google::protobuf::Map<std::string, v1::Value>* out)
{
    // Indexing the protobuf map creates the entry, which the call then fills in place.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        toProto(it.value(), &(*out)[utf8(it.key())]);
}

DocumentValue fromProto(const v1::Value& value)
{
    switch (value.value_type_case()) {
    case v1::Value::kBooleanValue:
        return value.boolean_value();
    case v1::Value::kIntegerValue:
        return qint64(value.integer_value());
    case v1::Value::kDoubleValue:
        return value.double_value();
    case v1::Value::kTimestampValue:
        return DocumentValue::timestamp(microsOf(value.timestamp_value()));
    case v1::Value::kStringValue:
        return fromUtf8(value.string_value());
    case v1::Value::kBytesValue:
        return DocumentValue::bytes(QByteArray::fromStdString(value.bytes_value()));
    case v1::Value::kReferenceValue:
        return DocumentValue::reference(fromUtf8(value.reference_value()));
    case v1::Value::kGeoPointValue:
        return DocumentValue::geoPoint(value.geo_point_value().latitude(), value.geo_point_value().longitude());
    case v1::Value::kArrayValue: {
        DocumentArray items;
        items.reserve(value.array_value().values_size());
        for (const v1::Value& item : value.array_value().values())
            items.append(fromProto(item));
        return items;
    }
    case v1::Value::kMapValue:
        return fromProto(value.map_value().fields());
    // Null has no case of its own: it ends here together with a value whose kind is unset or not
    // handled above.
    default:
        return DocumentValue();
    }
}

DocumentFields fromProto(const google::protobuf::Map<std::string, v1::Value>& fields)
{
    // The protobuf map has no order; QMap sorts, and inserting in sorted order is cheapest.
    std::vector<const google::protobuf::MapPair<std::string, v1::Value>*> sorted;
    // Holds pointers into `fields`, so entries are sorted without copying their values.
    sorted.reserve(fields.size());
    for (const auto& entry : fields)
        sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    DocumentFields out;
    // The end position is only a hint. UTF-8 byte order can differ from QString's UTF-16 order for
    // characters beyond the basic plane; QMap then searches for the right place, so the result
    // stays correct.
    for (const auto* entry : sorted)
        out.insert(out.cend(), fromUtf8(entry->first), fromProto(entry->second));
    return out;
}

DocumentSnapshot snapshotOf(const v1::Document& document, const DocumentNames& names)
{
    DocumentSnapshot snapshot;
    snapshot.path = names.pathOf(document.name());
    snapshot.exists = true;
    snapshot.fields = fromProto(document.fields());
    // Without an update time in the message, the snapshot keeps its default one instead of a time
    // at the epoch.
    if (document.has_update_time())
        snapshot.updateTime = DocumentValue::timestamp(microsOf(document.update_time())).toDateTime();
    return snapshot;
}

} // namespace velmo::firestore
