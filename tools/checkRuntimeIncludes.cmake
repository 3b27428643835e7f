# The game runtime (src/ksplayer outside control/, main/, scripting/ and
# debug/) is called by the shell and the scripting above it and never calls
# up: what it needs of them it reaches through the interfaces at its base
# (gameControl.h, masterControl.h, scriptingutils.h), which the layers above
# fill in. Fails, naming each file and its include, when a runtime file
# includes a header of those folders.
#
#   cmake -DSOURCE_DIR=<repository> -P tools/checkRuntimeIncludes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "checkRuntimeIncludes: SOURCE_DIR is not set")
endif()
set(runtime ${SOURCE_DIR}/src/ksplayer)
set(upper_folders control main scripting debug)
string(JOIN "|" upper_pattern ${upper_folders})

file(GLOB_RECURSE files RELATIVE ${runtime} ${runtime}/*.h ${runtime}/*.cpp)
set(checked 0)
set(violations "")
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" top "${file}")
  if(top IN_LIST upper_folders)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${runtime}/${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    # "ksplayer/control/x.h" as the code writes it, and relative forms too.
    if(line MATCHES "[<\"](\\.\\./)*(ksplayer/)?(${upper_pattern})/")
      string(APPEND violations "\n  src/ksplayer/${file}: ${line}")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "checkRuntimeIncludes: no runtime files under ${runtime}")
endif()
if(violations)
  message(FATAL_ERROR "The runtime includes the layers above it (use the interfaces at src/ksplayer/):${violations}")
endif()
string(JOIN ", " upper_list ${upper_folders})
message(STATUS "${checked} runtime files include nothing from ${upper_list}")
