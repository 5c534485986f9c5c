# Kelvane's CMake package: pictures converted by kelvane-convert at build time.
#
#   find_package(Kelvane 1.1 REQUIRED)
#   kelvane_add_images(TARGET images TO lvgl CF rgb565a8 RESIZE 64x64 FILES icons/home.png icons/back.png)
#   target_link_libraries(images PRIVATE lvgl::lvgl)
#   target_link_libraries(firmware PRIVATE images)
#
# The converter is the one installed beside this file (PREFIX/bin), else the first on
# the path; KELVANE_CONVERT, set before find_package or on cmake's command line, names
# another (a build tree's kelvane-convert).

# DEPFILE with the Makefile generators needs 3.20. (No cmake_minimum_required here: it
# would set the policies of the project that finds the package.)
if(CMAKE_VERSION VERSION_LESS 3.20)
  set(Kelvane_FOUND FALSE)
  set(Kelvane_NOT_FOUND_MESSAGE "kelvane_add_images() needs CMake 3.20 or later, this is ${CMAKE_VERSION}")
  return()
endif()

get_filename_component(_kelvane_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
find_program(KELVANE_CONVERT kelvane-convert HINTS "${_kelvane_prefix}/bin" DOC "kelvane-convert, the converter")
unset(_kelvane_prefix)
if(NOT KELVANE_CONVERT)
  set(Kelvane_FOUND FALSE)
  set(Kelvane_NOT_FOUND_MESSAGE "kelvane-convert was not found: install it, or set KELVANE_CONVERT to its path")
  return()
endif()

# kelvane_add_images(TARGET name TO lvgl|c|lvgl-bin|raw [CF format] [RESIZE WxH]
#                    [OPTIONS option...] [OUTPUTS variable] FILES picture...)
#
# Converts each picture with one command of its own into
# ${CMAKE_CURRENT_BINARY_DIR}/kelvane/<name>/, named as kelvane-convert names it
# (home.png: home.c, home.h, home.bin or home.raw). A picture is converted again when
# it changes, when the converter changes and when the options of the call change (they
# are kept in the stamp file <name>.options there, rewritten only when they differ).
#
# name becomes a library: for TO lvgl a STATIC library of the C sources (link it to
# LVGL yourself), for TO c an INTERFACE library whose include folder holds the headers;
# for TO lvgl-bin and raw an INTERFACE library too, whose dependents are built after
# the files. Either way the files are made before any target that links name is built,
# and OUTPUTS names a variable that is set to their full paths, for commands that embed
# or copy them. Relative FILES are taken from ${CMAKE_CURRENT_SOURCE_DIR}.
function(kelvane_add_images)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;TO;CF;RESIZE;OUTPUTS" "OPTIONS;FILES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelvane_add_images: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TARGET)
    message(FATAL_ERROR "kelvane_add_images: TARGET names the library to make")
  endif()
  if(NOT arg_FILES)
    message(FATAL_ERROR "kelvane_add_images(${arg_TARGET}): FILES names no picture")
  endif()
  # The targets and the extensions kelvane-convert gives their files.
  set(extension_lvgl .c)
  set(extension_c .h)
  set(extension_lvgl-bin .bin)
  set(extension_raw .raw)
  if(NOT arg_TO MATCHES "^(lvgl|c|lvgl-bin|raw)$")
    message(FATAL_ERROR "kelvane_add_images(${arg_TARGET}): TO takes lvgl, c, lvgl-bin or raw, not '${arg_TO}'")
  endif()
  set(extension ${extension_${arg_TO}})

  set(options --to ${arg_TO})
  if(arg_CF)
    list(APPEND options --cf ${arg_CF})
  endif()
  if(arg_RESIZE)
    list(APPEND options --resize ${arg_RESIZE})
  endif()
  list(APPEND options ${arg_OPTIONS})

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/kelvane/${arg_TARGET})
  file(MAKE_DIRECTORY ${dir})
  # The options, one a line, in a file that changes only when they do: each picture's
  # command depends on it.
  set(stamp ${dir}/${arg_TARGET}.options)
  list(JOIN options "\n" text)
  set(old_text)
  if(EXISTS ${stamp})
    file(READ ${stamp} old_text)
  endif()
  if(NOT old_text STREQUAL "${text}\n")
    file(WRITE ${stamp} "${text}\n")
  endif()
  list(JOIN options " " shown)

  set(outputs)
  set(made_from)
  foreach(file IN LISTS arg_FILES)
    get_filename_component(source "${file}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(stem "${source}" NAME_WLE)
    set(output ${dir}/${stem}${extension})
    list(FIND outputs ${output} other)
    if(other GREATER_EQUAL 0)
      list(GET made_from ${other} other_source)
      message(FATAL_ERROR "kelvane_add_images(${arg_TARGET}): ${source} and ${other_source} would both be "
                          "converted into ${output}; put them in two calls")
    endif()
    get_filename_component(name "${source}" NAME)
    add_custom_command(OUTPUT ${output}
      COMMAND ${KELVANE_CONVERT} ${options} --quiet --depfile ${output}.d -o ${output} -- ${source}
      DEPENDS ${source} ${KELVANE_CONVERT} ${stamp}
      DEPFILE ${output}.d
      COMMENT "Converting ${name} (kelvane-convert ${shown})"
      VERBATIM)
    list(APPEND outputs ${output})
    list(APPEND made_from ${source})
  endforeach()

  if(arg_TO STREQUAL "lvgl")
    add_library(${arg_TARGET} STATIC ${outputs})
    target_include_directories(${arg_TARGET} PUBLIC ${dir})
  else()
    add_custom_target(${arg_TARGET}_files DEPENDS ${outputs})
    add_library(${arg_TARGET} INTERFACE)
    target_include_directories(${arg_TARGET} INTERFACE ${dir})
    # An interface library's dependencies are its dependents': the files are made
    # before any target that links it is built.
    add_dependencies(${arg_TARGET} ${arg_TARGET}_files)
  endif()
  set_property(TARGET ${arg_TARGET} PROPERTY KELVANE_OUTPUTS ${outputs})
  if(arg_OUTPUTS)
    set(${arg_OUTPUTS} ${outputs} PARENT_SCOPE)
  endif()
endfunction()
