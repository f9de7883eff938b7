# kestrel_warnings: the warning set every target of the project builds with. Headers of Qt,
# zlib, GoogleTest and Google Benchmark come in as system headers and are not warned about.
# KESTREL_WARNINGS_AS_ERRORS makes any warning in the project's own code stop the build; the
# presets turn it on, so a warning cannot land.
option(KESTREL_WARNINGS_AS_ERRORS "Treat compiler warnings in the project's own code as errors" OFF)

add_library(kestrel_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(kestrel_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
  if(KESTREL_WARNINGS_AS_ERRORS)
    target_compile_options(kestrel_warnings INTERFACE -Werror)
  endif()
elseif(MSVC)
  target_compile_options(kestrel_warnings INTERFACE /W4 /permissive-)
  if(KESTREL_WARNINGS_AS_ERRORS)
    target_compile_options(kestrel_warnings INTERFACE /WX)
  endif()
endif()
