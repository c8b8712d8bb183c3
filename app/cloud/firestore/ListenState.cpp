/*
 * Folds a stream's responses, one by one, into the latest copy of a document and releases it only
 * at a consistent point. Document messages just alter the held copy and mark it changed; a later
 * NO_CHANGE turns that into a snapshot. The returned step stays empty unless a snapshot or a
 * failure came of the response. Since the state builds up between calls, responses must be applied
 * in the order they arrived.
 */
#include "ListenState.h"

namespace velmo::firestore {

ListenState::ListenState(DocumentNames names, std::string documentName)
    : m_names(std::move(names)), m_documentName(std::move(documentName))
{
}

// An empty list of target ids means every target.
bool ListenState::concernsUs(const google::protobuf::RepeatedField<int32_t>& targetIds) const
{
    return targetIds.empty() || std::find(targetIds.begin(), targetIds.end(), kTargetId) != targetIds.end();
}

ListenState::Step ListenState::apply(v1::ListenResponse& response)
{
    Step step;
    switch (response.response_type_case()) {
    case v1::ListenResponse::kTargetChange: {
        const v1::TargetChange& change = response.target_change();
        switch (change.target_change_type()) {
        case v1::TargetChange::RESET:
            if (concernsUs(change.target_ids())) {
                m_document.reset();
                m_current = false;
                // Makes the next consistent state go out even if the document comes back identical
                // or not at all.
                m_changed = true;
            }
            break;
        case v1::TargetChange::CURRENT:
            if (concernsUs(change.target_ids()))
                m_current = true;
            break;
        case v1::TargetChange::REMOVE:
            if (concernsUs(change.target_ids()) && change.has_cause() && change.cause().code() != 0)
                step.failure = QStringLiteral("The server stopped following the document (code %1): %2")
                                   .arg(change.cause().code())
                                   .arg(QString::fromStdString(change.cause().message()));
            break;
        case v1::TargetChange::NO_CHANGE:
            // After CURRENT, a document change and two such messages, the first delivers and
            // clears m_changed, so the second yields nothing.
            if (change.target_ids().empty() && change.has_read_time() && m_current && m_changed) {
                m_changed = false;
                if (m_document) {
                    step.snapshot = snapshotOf(*m_document, m_names);
                } else {
                    // A missing document is still reported, as a snapshot with only its path set,
                    // taken from the requested name.
                    step.snapshot.emplace();
                    step.snapshot->path = m_names.pathOf(m_documentName);
                }
            }
            break;
        default:
            break;
        }
        break;
    }
    case v1::ListenResponse::kDocumentChange: {
        v1::DocumentChange* change = response.mutable_document_change();
        if (change->document().name() != m_documentName)
            break;
        // concernsUs accepts an empty list, but here that must not count as a match: with no
        // target ids and removed ids {1}, the document has to be cleared below.
        if (concernsUs(change->target_ids()) && !change->target_ids().empty()) {
            m_document = std::move(*change->mutable_document());
            m_changed = true;
        } else if (std::find(change->removed_target_ids().begin(), change->removed_target_ids().end(), kTargetId)
            != change->removed_target_ids().end()) {
            m_document.reset();
            m_changed = true;
        }
        break;
    }
    case v1::ListenResponse::kDocumentDelete:
        if (response.document_delete().document() == m_documentName) {
            m_document.reset();
            m_changed = true;
        }
        break;
    case v1::ListenResponse::kDocumentRemove:
        if (response.document_remove().document() == m_documentName) {
            m_document.reset();
            m_changed = true;
        }
        break;
    default:
        break;
    }
    return step;
}

} // namespace velmo::firestore
