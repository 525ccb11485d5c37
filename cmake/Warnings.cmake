# quarrow_warnings: an interface target every project target links for its warning flags.
add_library(quarrow_warnings INTERFACE)
target_compile_options(quarrow_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(QUARROW_WERROR)
  target_compile_options(quarrow_warnings INTERFACE -Werror)
endif()
