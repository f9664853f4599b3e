# Compiler flags shared by every target of the project.
add_library(parvane_flags INTERFACE)
target_compile_options(parvane_flags INTERFACE -Wall -Wextra)
if(PARVANE_WERROR)
  target_compile_options(parvane_flags INTERFACE -Werror)
endif()
if(PARVANE_SANITIZE)
  # g++'s -fsanitize=undefined leaves out float-cast-overflow: (int)1e308 would pass silently.
  set(parvane_sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${parvane_sanitizers})
  add_link_options(${parvane_sanitizers})
endif()
