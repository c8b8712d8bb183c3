# Settings of the build: values that differ between a development build (working with the local
# emulators) and a shipped one. They end up in one generated header, never as scattered literals.
set(VELMO_WEB_API_KEY "AIzaSyDevelopmentKeyForLocalEmulatorsX" CACHE STRING "Web API key of the cloud project")
set(VELMO_PROJECT_ID "demo-velmo" CACHE STRING "Cloud project identifier")
set(VELMO_SPECIAL_ACCOUNT_UID "special-account-uid" CACHE STRING "Hub account uid that selects the alternate package names")
set(VELMO_DEFAULT_TIMER_PASSWORD "velmo" CACHE STRING "Default password of a new attendant")
set(VELMO_SEED_TIMER_PASSWORD "deskseed" CACHE STRING "Password stored verbatim for the seed attendant")
set(VELMO_PUBLISHER_KEY "" CACHE STRING "Base64 Ed25519 public key of the installer publisher")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
