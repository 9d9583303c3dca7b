# Delay-loaded system libraries: an import library whose DLL is loaded at the
# first call into it rather than when the program starts. Programs use them for
# libraries only some commands need (the common dialogs, printing), so their
# loading (printing's talks to the print spooler) does not hold up the first
# window.
#
#   suite_delay_import(<import library> <DLL file name>)
# defines the linkable target suite_delay_<import library>, made with dlltool
# from the functions of mingw-w64's own import library (data exports cannot be
# delay-loaded and are left out). The helper that loads the DLL,
# __delayLoadHelper2, comes with mingw-w64's runtime.
function(suite_delay_import lib dll)
  set(target suite_delay_${lib})
  if(TARGET ${target})
    return()
  endif()
  find_library(SUITE_IMPLIB_${lib} NAMES lib${lib}.a REQUIRED)
  find_program(SUITE_DLLTOOL NAMES ${SUITE_TRIPLE}-dlltool REQUIRED)
  find_program(SUITE_NM NAMES ${SUITE_TRIPLE}-nm REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/delay-imports)
  set(def ${dir}/${lib}.def)
  set(out ${dir}/lib${lib}_delay.a)
  if(NOT EXISTS ${out})
    file(MAKE_DIRECTORY ${dir})
    execute_process(COMMAND ${SUITE_NM} ${SUITE_IMPLIB_${lib}} OUTPUT_VARIABLE symbols
                    RESULT_VARIABLE nm_result)
    if(NOT nm_result EQUAL 0)
      message(FATAL_ERROR "nm failed on ${SUITE_IMPLIB_${lib}}")
    endif()
    # Functions have a code thunk (" T name"); i686 names carry a leading "_".
    string(REGEX MATCHALL "[^\n]* T [^\n]*" thunks "${symbols}")
    set(exports "")
    foreach(line IN LISTS thunks)
      string(REGEX REPLACE ".* T " "" name "${line}")
      if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        string(REGEX REPLACE "^_" "" name "${name}")
      endif()
      string(APPEND exports "  ${name}\n")
    endforeach()
    file(WRITE ${def} "LIBRARY \"${dll}\"\nEXPORTS\n${exports}")
    set(kill_at "")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(kill_at --kill-at)
    endif()
    execute_process(COMMAND ${SUITE_DLLTOOL} --input-def ${def} --dllname ${dll} ${kill_at}
                            --output-delaylib ${out}
                    RESULT_VARIABLE tool_result)
    if(NOT tool_result EQUAL 0)
      message(FATAL_ERROR "dlltool could not make ${out}")
    endif()
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${out})
endfunction()

suite_delay_import(comdlg32 comdlg32.dll)
suite_delay_import(winspool winspool.drv)
suite_delay_import(oledlg oledlg.dll)
suite_delay_import(shell32 shell32.dll)
suite_delay_import(oleaut32 oleaut32.dll)
suite_delay_import(windowscodecs windowscodecs.dll)
