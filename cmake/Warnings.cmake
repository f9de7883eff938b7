# kestrel_warnings: the warning set every target of the project builds with. Headers of Qt,
# zlib, GoogleTest and Google Benchmark come in as system headers and are not warned about.
add_library(kestrel_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(kestrel_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
elseif(MSVC)
  target_compile_options(kestrel_warnings INTERFACE /W4 /permissive-)
endif()
