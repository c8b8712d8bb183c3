#pragma once

#include "DocumentProtos.h"

#include <google/firestore/v1/firestore.pb.h>

namespace velmo::firestore {

// What the server has said so far about the one document a listen stream follows, and when that
// adds up to a snapshot worth delivering. The same rules serve the real service and the emulator,
// which order their messages differently:
// - a RESET forgets the document and that the state was current; CURRENT marks it current;
// - a document change sets the document, a delete or remove clears it;
// - a NO_CHANGE for all targets with a read time, while current, is a consistent state: it becomes
//   a snapshot when something happened since the last one;
// - a REMOVE with a cause ends the stream with that cause.
// Runs on the document store's call thread; one per stream.
class ListenState {
public:
    static constexpr int kTargetId = 1;

    struct Step {
        std::optional<DocumentSnapshot> snapshot;
        QString failure; // non-empty: the server dropped the target
    };

    ListenState(DocumentNames names, std::string documentName);

    // Takes the response's document over when there is one (hence not const).
    Step apply(v1::ListenResponse& response);

private:
    bool concernsUs(const google::protobuf::RepeatedField<int32_t>& targetIds) const;

    DocumentNames m_names;
    std::string m_documentName;
    std::optional<v1::Document> m_document;
    bool m_current = false;
    bool m_changed = true; // nothing delivered yet
};

} // namespace velmo::firestore
