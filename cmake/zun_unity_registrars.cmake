# Unity batches of the libraries, without moving self-registering objects.
#
# A static library's object file is linked into a program only when the program needs one of its
# symbols. An object of static storage whose constructor enters it in a program-wide registry (a
# console variable or command, an action registrar, a file system device, a game command) is
# therefore registered in exactly the programs that link its own source's object. In a unity
# batch, the sources of the batch share one object file, so such an object would be registered
# wherever any source of its batch is linked, and the registries (the console's lists, the action
# factory) would differ from program to program with the batch layout. The sources that define
# such objects are kept out of the batches and compile on their own; the rest are batched.
#
# The scan runs at configure time over the text of the sources, line by line. It errs towards
# keeping a source apart: a source is kept apart when
#  - a line defines an object of a registering type by value: optional `static`, `const`,
#    `inline`, `constinit`, `thread_local` or an attribute, the type (namespace-qualified or
#    not, template arguments allowed), a name, then `(`, `{`, `=`, `;` or `[`, at any
#    indentation (a function's local variable matches too and only costs its source the batch;
#    `extern` declarations, pointers and references do not match);
#  - a line at the start of a line defines a variable initialised by a call whose name contains
#    "Regist" or "Ensure" (a registration run by a namespace-scope initialiser);
#  - a line at the start of a line closes a class body and names an object (`} gName;`): an
#    object defined together with its class, as a one-off installer of a hook is;
#  - it includes (directly or through other headers of the checkout, by `#include "..."`) a
#    header that does any of the above, since an inline variable of a header is initialised in
#    every object file that includes it.
# The registering types are ZUN_REGISTRAR_TYPES below, every type whose name ends in
# "Registrar", "Registration" or "Installer", and every class that derives from one of them
# (found in the same files: `class NAME ... : ... BASE` on one line, repeated until no new class
# appears). A new kind of self-registering object adds its base class there.
#
# Exception: the inline variables of the header that declares the console variable class
# (baselib/cvar.h) are in every object that can name a variable, the variable class's own among
# them, so every program that has a console has them whatever the batches; that header is not a
# reason to keep its includers apart (ZUN_REGISTRAR_SHARED_HEADERS).

# Classes whose constructor enters the object in a program-wide registry.
set(ZUN_REGISTRAR_TYPES
  BLCVar            # baselib/cvar.h: the variable manager
  BLConsoleCommand  # baselib/command.h: the console's command registry
  EActionRegistrar  # game/actions/action_registry.h: the action factory and type ids
  FSDevice          # baselib/filesystem.h: the file system's devices
  ECommand          # game/commands/command.h: the game's command registry
)
set(ZUN_REGISTRAR_SHARED_HEADERS baselib/cvar.h)

# zun_unity_keep_registrars_apart(FOLDER...): marks the sources of the static libraries declared
# below the given folders (relative to the checkout) that define self-registering objects
# SKIP_UNITY_BUILD_INCLUSION, and writes their list to unity_registrar_sources.txt in the build
# folder.
function(zun_unity_keep_registrars_apart)
  # The libraries: every static library declared in the given folders or below them.
  set(libraries "")
  set(pending "")
  foreach(folder IN LISTS ARGN)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
      list(APPEND pending ${CMAKE_SOURCE_DIR}/${folder})
    endif()
  endforeach()
  list(APPEND pending ${CMAKE_SOURCE_DIR})
  set(seen_dirs "")
  while(pending)
    list(POP_FRONT pending dir)
    if(dir IN_LIST seen_dirs)
      continue()
    endif()
    list(APPEND seen_dirs ${dir})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND libraries ${target})
      endif()
    endforeach()
    if(NOT dir STREQUAL CMAKE_SOURCE_DIR)
      get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
      list(APPEND pending ${subdirs})
    endif()
  endwhile()

  # The files to read: the libraries' sources and every header of the given folders.
  set(sources "")
  foreach(target IN LISTS libraries)
    get_target_property(target_dir ${target} SOURCE_DIR)
    get_target_property(target_sources ${target} SOURCES)
    foreach(source IN LISTS target_sources)
      if(source MATCHES "\\.(c|cc|cpp|cxx)$")
        get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${target_dir})
        list(APPEND sources ${absolute})
        list(APPEND sources_of_${target} ${absolute})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES sources)
  set(headers "")
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.hpp
      ${CMAKE_SOURCE_DIR}/${folder}/*.inl)
    list(APPEND headers ${found})
  endforeach()
  set(files ${sources} ${headers})

  # The registering types, with the classes derived from them.
  set(types ${ZUN_REGISTRAR_TYPES})
  set(class_lines "")
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[^;(]*:[^:]")
    list(APPEND class_lines ${lines})
  endforeach()
  set(grown TRUE)
  while(grown)
    set(grown FALSE)
    list(JOIN types "|" alternatives)
    foreach(line IN LISTS class_lines)
      if(line MATCHES "(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[^:]*:[^:](.*)$")
        set(name ${CMAKE_MATCH_2})
        set(bases "${CMAKE_MATCH_3}")
        if(NOT name IN_LIST types AND bases MATCHES "(^|[^A-Za-z0-9_])(${alternatives})([^A-Za-z0-9_]|$)")
          list(APPEND types ${name})
          set(grown TRUE)
        endif()
      endif()
    endforeach()
  endwhile()
  # A definition of an object by value: the line's shape is matched by the regular expression,
  # the type's name is then looked up among the registering types.
  set(qualifiers "((static|const|inline|constinit|thread_local|\\[\\[[A-Za-z_]+\\]\\])[ \t]+)*")
  set(definition
    "^[ \t]*${qualifiers}(::)?([A-Za-z_][A-Za-z0-9_]*::)*([A-Z][A-Za-z0-9_]*)(<.*>)?[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*[({=;[]")
  set(registering_call
    "^${qualifiers}[A-Za-z_][A-Za-z0-9_:<>]*[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*[A-Za-z_:]*(Regist|Ensure)[A-Za-z0-9_]*[ \t]*\\(")

  set(object_with_class "^}[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*(\\[[^]]*\\])?[ \t]*;")

  # The lines worth a closer look (a regular expression here has at most nine groups).
  set(prefilter
    "^[ \t]*#[ \t]*include[ \t]*\"|^}[ \t]*[A-Za-z_]|(Regist|Ensure)[A-Za-z0-9_]*[ \t]*\\(|^[ \t]*[A-Za-z_:[][^;(){}=]*[ \t][A-Za-z_][A-Za-z0-9_]*[ \t]*[({=;[]")

  # Which files define a registering object themselves, and what each includes.
  set(carriers "")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
    file(STRINGS ${file} lines REGEX "${prefilter}")
    set(includes_${relative} "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        list(APPEND includes_${relative} ${CMAKE_MATCH_1})
      elseif(relative IN_LIST ZUN_REGISTRAR_SHARED_HEADERS OR relative IN_LIST carriers)
        continue()
      elseif(line MATCHES "${registering_call}")
        list(APPEND carriers ${relative})
      elseif(line MATCHES "${object_with_class}")
        list(APPEND carriers ${relative})
      elseif(line MATCHES "${definition}")
        if(CMAKE_MATCH_5 IN_LIST types OR CMAKE_MATCH_5 MATCHES "(Registrar|Registration|Installer)$")
          list(APPEND carriers ${relative})
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES carriers)

  # A file that includes a carrier carries too (includes name paths below the checkout, or
  # beside the including file).
  set(grown TRUE)
  while(grown)
    set(grown FALSE)
    foreach(file IN LISTS files)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
      if(relative IN_LIST carriers)
        continue()
      endif()
      get_filename_component(file_dir ${relative} DIRECTORY)
      foreach(included IN LISTS includes_${relative})
        if(included IN_LIST carriers OR "${file_dir}/${included}" IN_LIST carriers)
          list(APPEND carriers ${relative})
          set(grown TRUE)
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()

  # Keep the carrying sources out of their libraries' batches.
  set(report "")
  foreach(target IN LISTS libraries)
    foreach(source IN LISTS sources_of_${target})
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
      if(relative IN_LIST carriers)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target}
          PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        list(APPEND report "${target} ${relative}")
      endif()
    endforeach()
  endforeach()
  list(LENGTH sources source_count)
  list(LENGTH report kept_count)
  list(JOIN report "\n" report_text)
  file(WRITE ${CMAKE_BINARY_DIR}/unity_registrar_sources.txt "${report_text}\n")
  message(STATUS "Unity batches: ${kept_count} of ${source_count} library sources define "
    "self-registering objects and compile on their own (unity_registrar_sources.txt)")
endfunction()
