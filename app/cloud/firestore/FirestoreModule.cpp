/*
 * Creates the gRPC document store on the heap and hands the caller a bare pointer.
 */
#include "cloud/FirestoreModule.h"

#include "GrpcDocumentStore.h"

velmo::DocumentStore* velmo_create_document_store(const velmo::DocumentStoreOptions& options)
{
    return new velmo::firestore::GrpcDocumentStore(options);
}
