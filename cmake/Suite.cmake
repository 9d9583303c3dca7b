# Common settings for every module of the suite.

# Modules carry no "lib" prefix and need no mingw runtime DLL.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")
set(CMAKE_STATIC_LIBRARY_PREFIX "lib")
string(APPEND CMAKE_EXE_LINKER_FLAGS    " -static -static-libgcc -static-libstdc++")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -static -static-libgcc -static-libstdc++")

find_program(SUITE_CCACHE ccache)
if(SUITE_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER   ${SUITE_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${SUITE_CCACHE})
endif()

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
add_compile_options(-Wall -Wno-unknown-pragmas
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-class-memaccess>)
# Resource scripts are UTF-8; each LANGUAGE block states its own code page with #pragma code_page.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
# Resource scripts #include one another (string tables of the layers a module
# carries): have the preprocessor list them, so a changed include rebuilds the module.
set(CMAKE_DEPFILE_FLAGS_RC "--preprocessor-arg=-MD --preprocessor-arg=-MT --preprocessor-arg=<OBJECT> --preprocessor-arg=-MF --preprocessor-arg=<DEP_FILE>")
set(CMAKE_RC_DEPFILE_FORMAT gcc)
set(CMAKE_NINJA_DEPTYPE_RC gcc)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(SUITE_64BIT TRUE)
else()
  set(SUITE_64BIT FALSE)
endif()

# suite_module(<target> FILE <installed file name> [DESTINATION <folder in the install layout>])
# Gives a module its installed file name and installs it into the suite's layout.
function(suite_module target)
  cmake_parse_arguments(ARG "" "FILE;DESTINATION" "" ${ARGN})
  if(NOT ARG_FILE)
    message(FATAL_ERROR "suite_module(${target}) needs FILE")
  endif()
  get_filename_component(base "${ARG_FILE}" NAME_WE)
  get_filename_component(ext  "${ARG_FILE}" LAST_EXT)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${base}" SUFFIX "${ext}"
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_property(TARGET ${target} APPEND PROPERTY LINK_OPTIONS -mwindows)
  endif()
  if(NOT ARG_DESTINATION)
    set(ARG_DESTINATION .)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${ARG_DESTINATION})
endfunction()

# suite_deliverable(<target> FILE <name> [DESTINATION <folder>]): one of the fifteen deliverables.
function(suite_deliverable target)
  suite_module(${target} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY SUITE_DELIVERABLES ${target})
endfunction()
