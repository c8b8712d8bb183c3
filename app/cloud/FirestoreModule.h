#pragma once

#include <QtGlobal>

namespace velmo {
class DocumentStore;
struct DocumentStoreOptions;

// The document module: the document store over gRPC, in a library of its own
// (libvelmo-firestore.so, beside libvelmo-app.so) so that the program starts without loading gRPC
// and protobuf.
inline constexpr char kFirestoreModuleFile[] = "libvelmo-firestore.so";
inline constexpr char kCreateDocumentStoreSymbol[] = "velmo_create_document_store";
} // namespace velmo

// The module's one entry: a new store, owned by the caller, used on the calling thread.
extern "C" Q_DECL_EXPORT velmo::DocumentStore* velmo_create_document_store(const velmo::DocumentStoreOptions& options);
