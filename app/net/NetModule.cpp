/*
 * Creates the Qt Network client behind an unmangled entry point.
 */
#include "NetModule.h"

#include "QtHttpClient.h"

velmo::HttpClient* velmo_create_http_client()
{
    return new velmo::QtHttpClient;
}
