# Settings of the build: values that differ between a development build (working with the local
# emulators) and a shipped one. They end up in one generated header, never as scattered literals.
set(VELMO_WEB_API_KEY "AIzaSyDevelopmentKeyForLocalEmulatorsX" CACHE STRING "Web API key of the cloud project")
set(VELMO_PROJECT_ID "demo-velmo" CACHE STRING "Cloud project identifier")
set(VELMO_SPECIAL_ACCOUNT_UID "special-account-uid" CACHE STRING "Hub account uid that selects the alternate package names")
set(VELMO_DEFAULT_TIMER_PASSWORD "velmo" CACHE STRING "Default password of a new attendant")
set(VELMO_SEED_TIMER_PASSWORD "deskseed" CACHE STRING "Password stored verbatim for the seed attendant")
set(VELMO_PUBLISHER_KEY "" CACHE STRING "Base64 Ed25519 public key of the installer publisher")

# The version text the program shows and the update check compares: the project version written as
# one decimal number, major "." minor (two digits) patch (one digit), so 1.0.0 is "1.000" and 1.3.5
# is "1.035". The update check reads the text's first five characters as a number, so the form
# only holds for a one-digit major, a minor up to 99 and a patch up to 9.
if(PROJECT_VERSION_MAJOR GREATER 9 OR PROJECT_VERSION_MINOR GREATER 99 OR PROJECT_VERSION_PATCH GREATER 9)
    message(FATAL_ERROR "Version ${PROJECT_VERSION} has no five-character decimal version text")
endif()
math(EXPR VELMO_VERSION_DIGITS "${PROJECT_VERSION_MINOR} * 10 + ${PROJECT_VERSION_PATCH}")
if(VELMO_VERSION_DIGITS LESS 10)
    set(VELMO_VERSION_DIGITS "00${VELMO_VERSION_DIGITS}")
elseif(VELMO_VERSION_DIGITS LESS 100)
    set(VELMO_VERSION_DIGITS "0${VELMO_VERSION_DIGITS}")
endif()
set(VELMO_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${VELMO_VERSION_DIGITS}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
