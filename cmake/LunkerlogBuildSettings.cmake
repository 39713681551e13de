# Build settings: compiled into a generated header (lunkerlog/build_settings.h).
set(LUNKERLOG_SERVICE_BASE_URL "http://127.0.0.1:8787" CACHE STRING "Base URL of the Lunkerlog service")
set(LUNKERLOG_PORTAL_BASE_URL "http://127.0.0.1:8787" CACHE STRING "Base URL of the venue web portal")
set(LUNKERLOG_GOOGLE_CLIENT_ID "lunkerlog-desktop-dev" CACHE STRING "Google OAuth client id")
set(LUNKERLOG_GOOGLE_AUTH_ENDPOINT "http://127.0.0.1:8787/oidc/authorize" CACHE STRING "Google authorisation endpoint")
set(LUNKERLOG_GOOGLE_TOKEN_ENDPOINT "http://127.0.0.1:8787/oidc/token" CACHE STRING "Google token endpoint")

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/lunkerlog/build_settings.h @ONLY)
