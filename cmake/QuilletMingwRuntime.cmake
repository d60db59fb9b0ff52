include_guard(GLOBAL)

# Sets out to the compiler's runtime DLLs (libstdc++, libgcc, winpthread)
# that a mingw-w64 program linked against Qt's DLLs needs beside it: where
# the compiler finds them (Debian's cross compiler), else beside the
# compiler (MSYS2, Qt's own MinGW).
function(quillet_mingw_runtime_dlls out)
  get_filename_component(compiler_folder ${CMAKE_CXX_COMPILER} DIRECTORY)
  set(dlls)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
      set(found ${compiler_folder}/${dll})
    endif()
    if(NOT EXISTS "${found}")
      message(FATAL_ERROR "Neither ${CMAKE_CXX_COMPILER} nor its folder has ${dll}")
    endif()
    get_filename_component(found ${found} REALPATH)
    list(APPEND dlls ${found})
  endforeach()
  set(${out} ${dlls} PARENT_SCOPE)
endfunction()
