# One place for the language level, warnings and Qt's strict macros.
add_library(wendril_options INTERFACE)
target_compile_features(wendril_options INTERFACE cxx_std_20)
target_compile_options(wendril_options INTERFACE -Wall -Wextra -pedantic)
target_compile_definitions(wendril_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_USE_QSTRINGBUILDER
  QT_STRICT_ITERATORS
  QT_NO_KEYWORDS)
