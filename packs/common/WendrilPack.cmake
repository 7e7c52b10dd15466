# wendril_add_pack(<Target> SOURCES <c files> ITEMS <item>...)
#
# Builds the shared library <Target> with the items embedded. An item is the text
# "<type>|<name>|<source under data/>[|<render options>]":
#   - an SVG source is rendered by wendril-art: to JPEG for type jpeg, PNG for png, BMP for
#     bmp, an animated GIF for gif and swf (the SVG's frames); options such as
#     "--scale 1.5" or "--variant 2" are passed on;
#   - a JSON source under sounds/ is a recipe that wendril-sound turns into a WAV file;
#   - any other source is embedded as it is (texts).
# The generated header <target>_items.h defines the table `pack_items` for packcore.h.
# The bytes are embedded with the assembler's .incbin; the stack stays non-executable.
set(WENDRIL_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(WENDRIL_PACK_COMMON_DIR ${CMAKE_CURRENT_LIST_DIR})

function(wendril_add_pack target)
  cmake_parse_arguments(P "" "EXPORT" "SOURCES;ITEMS" ${ARGN})
  if(NOT P_ITEMS)
    message(FATAL_ERROR "${target}: a pack needs at least one item")
  endif()
  set(res ${CMAKE_CURRENT_BINARY_DIR}/res)
  set(jobs "")
  set(art_sources "")
  set(art_outputs "")
  set(embedded "")
  set(asm ".section .rodata.wendril_pack,\"a\"\n")
  set(decls "")
  set(table "")
  set(names "")
  set(index 0)

  foreach(item IN LISTS P_ITEMS)
    string(REPLACE "|" ";" fields "${item}")
    list(LENGTH fields nfields)
    if(nfields LESS 3)
      message(FATAL_ERROR "${target}: bad item '${item}'")
    endif()
    list(GET fields 0 type)
    list(GET fields 1 name)
    list(GET fields 2 source)
    set(options "")
    if(nfields GREATER 3)
      list(GET fields 3 options)
    endif()
    if(NOT name MATCHES "^[A-Za-z0-9_-]+$")
      message(FATAL_ERROR "${target}: resource name '${name}' may hold only letters, digits, '_' and '-'")
    endif()
    string(TOLOWER "${type}|${name}" key)
    if(key IN_LIST names)
      message(FATAL_ERROR "${target}: two items of type ${type} named ${name}")
    endif()
    list(APPEND names "${key}")
    set(src ${WENDRIL_DATA_DIR}/${source})
    if(NOT EXISTS ${src})
      message(FATAL_ERROR "${target}: ${src} does not exist")
    endif()
    string(TOLOWER "${type}" ltype)
    get_filename_component(sext "${src}" LAST_EXT)
    string(TOLOWER "${sext}" sext)

    if(sext STREQUAL ".svg")
      if(ltype STREQUAL "jpeg")
        set(out ${res}/${ltype}/${name}.jpg)
      elseif(ltype STREQUAL "png" OR ltype STREQUAL "bmp")
        set(out ${res}/${ltype}/${name}.${ltype})
      elseif(ltype STREQUAL "gif" OR ltype STREQUAL "swf")
        set(out ${res}/${ltype}/${name}.gif)
      else()
        message(FATAL_ERROR "${target}: cannot render ${source} as type ${type}")
      endif()
      string(REPLACE " " "\t" tabbed "${options}")
      string(APPEND jobs "${src}\t${out}\t${tabbed}\n")
      list(APPEND art_sources ${src})
      list(APPEND art_outputs ${out})
    elseif(sext STREQUAL ".json")
      set(out ${res}/${ltype}/${name}.wav)
      add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${res}/${ltype}
        COMMAND wendril-sound ${src} ${out}
        DEPENDS wendril-sound ${src}
        COMMENT "Synthesising ${name} of ${target}"
        VERBATIM)
    else()
      set(out ${src})
    endif()
    list(APPEND embedded ${out})

    set(sym wendril_res_${index})
    string(APPEND asm
      ".balign 16\n.globl ${sym}\n.hidden ${sym}\n.type ${sym}, @object\n${sym}:\n"
      ".incbin \"${out}\"\n.globl ${sym}_end\n.hidden ${sym}_end\n${sym}_end:\n.byte 0\n")
    string(APPEND decls
      "extern const unsigned char ${sym}[] PACK_HIDDEN, ${sym}_end[] PACK_HIDDEN;\n")
    string(APPEND table "    {\"${type}\", \"${name}\", ${sym}, ${sym}_end},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND asm ".section .note.GNU-stack,\"\",@progbits\n")

  string(TOLOWER ${target} lower)
  set(gen ${CMAKE_CURRENT_BINARY_DIR})
  file(CONFIGURE OUTPUT ${gen}/${lower}_res.s CONTENT "${asm}" @ONLY)
  file(CONFIGURE OUTPUT ${gen}/${lower}_items.h CONTENT
    "/* Generated from ${CMAKE_CURRENT_LIST_FILE}: the resources of ${target}. */
#include \"packcore.h\"
#define PACK_HIDDEN __attribute__((visibility(\"hidden\")))
${decls}
static const struct PackItem pack_items[] = {
${table}};
#define PACK_ITEM_COUNT (sizeof pack_items / sizeof pack_items[0])
" @ONLY)

  if(jobs)
    file(CONFIGURE OUTPUT ${gen}/art-jobs.txt CONTENT "${jobs}" @ONLY)
    list(REMOVE_DUPLICATES art_sources)
    add_custom_command(OUTPUT ${art_outputs}
      COMMAND wendril-art batch ${gen}/art-jobs.txt
      DEPENDS wendril-art ${art_sources} ${gen}/art-jobs.txt
      COMMENT "Rendering the pictures of ${target}"
      VERBATIM)
  endif()

  set(sources ${P_SOURCES})
  if(P_EXPORT)
    set(PACK_EXPORT ${P_EXPORT})
    set(PACK_ITEMS_HEADER ${lower}_items.h)
    configure_file(${WENDRIL_PACK_COMMON_DIR}/pack_export.c.in ${gen}/${lower}_export.c @ONLY)
    list(APPEND sources ${gen}/${lower}_export.c)
  endif()
  add_library(${target} SHARED ${sources} ${gen}/${lower}_res.s)
  set_source_files_properties(${gen}/${lower}_res.s PROPERTIES OBJECT_DEPENDS "${embedded}")
  target_include_directories(${target} PRIVATE ${gen})
  target_link_libraries(${target} PRIVATE wendril_packcore)
  set_target_properties(${target} PROPERTIES C_STANDARD 11 C_VISIBILITY_PRESET hidden
    AUTOMOC OFF LINKER_LANGUAGE C)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -pedantic>)
  target_link_options(${target} PRIVATE -Wl,-z,noexecstack -Wl,--no-undefined)
endfunction()

# Items of every data/art/<folder>/<name>.svg whose name matches name_regex: an SVG with
# frames (data-frames) is an animation, type swf; any other is a picture, type jpeg.
# skip_animations leaves the animations out.
function(wendril_folder_items out folder name_regex options skip_animations)
  file(GLOB svgs CONFIGURE_DEPENDS ${WENDRIL_DATA_DIR}/art/${folder}/*.svg)
  list(SORT svgs)
  set(items ${${out}})
  foreach(svg IN LISTS svgs)
    get_filename_component(name "${svg}" NAME_WE)
    if(NOT name MATCHES "${name_regex}")
      continue()
    endif()
    file(STRINGS ${svg} frames REGEX "data-frames=" LIMIT_COUNT 1)
    if(frames)
      if(NOT skip_animations)
        list(APPEND items "swf|${name}|art/${folder}/${name}.svg|${options}")
      endif()
    else()
      list(APPEND items "jpeg|${name}|art/${folder}/${name}.svg|${options}")
    endif()
  endforeach()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# The material pictures a question may show under their own name (signs, markings, police
# signal stills, dashboard lights, accident stills): "<folder>|<name regex>|<render options>",
# sized like the question pictures (about 720 x 480).
set(WENDRIL_SHARED_PICTURES
  "signs|^[WPMDTCF][0-9]+$|--scale 2"
  "signs|^L[0-9]+$|--scale 1.5"
  "gestures|^G[0-9]+$|--scale 1.5"
  "lights|^K[0-9]+$|--scale 1.5"
  "accidents|^A[0-9]+$|--scale 1")

# A question picture pack: every data/art/questions/q<chapter>_<rest>.svg whose chapter
# matches chapter_regex, rendered at 1.5 times its size, type "jpeg", named after the file.
# Swf items (animations) are SVGs with frames named <name>.anim.svg. The shared material
# pictures are added under their own names.
function(wendril_question_pack target export chapter_regex)
  file(GLOB svgs CONFIGURE_DEPENDS ${WENDRIL_DATA_DIR}/art/questions/*.svg)
  set(items "")
  foreach(svg IN LISTS svgs)
    get_filename_component(file "${svg}" NAME)
    if(NOT file MATCHES "^q([0-9]+)_[A-Za-z0-9_-]+(\\.anim)?\\.svg$")
      message(WARNING "${svg}: a question picture is named q<chapter>_<name>.svg; left out")
      continue()
    endif()
    set(chapter ${CMAKE_MATCH_1})
    if(NOT chapter MATCHES "${chapter_regex}")
      continue()
    endif()
    if(file MATCHES "^(.+)\\.anim\\.svg$")
      list(APPEND items "swf|${CMAKE_MATCH_1}|art/questions/${file}|--scale 1.5")
    else()
      string(REGEX REPLACE "\\.svg$" "" name "${file}")
      list(APPEND items "jpeg|${name}|art/questions/${file}|--scale 1.5")
    endif()
  endforeach()
  foreach(shared IN LISTS WENDRIL_SHARED_PICTURES)
    string(REPLACE "|" ";" fields "${shared}")
    list(GET fields 0 folder)
    list(GET fields 1 regex)
    list(GET fields 2 options)
    wendril_folder_items(items ${folder} "${regex}" "${options}" TRUE)
  endforeach()
  wendril_add_pack(${target} EXPORT ${export} ITEMS ${items})
endfunction()
