# Unity batches of the libraries, without moving self-registering objects.
#
# A static library's object file is linked into a program only when the program needs one of its
# symbols. An object of static storage whose constructor enters it in a program-wide registry (a
# console variable or command, an action registrar, a file system device, a game command) is
# therefore registered in exactly the programs that link its own source's object. In a unity
# batch, the sources of the batch share one object file, so such an object would be registered
# wherever any source of its batch is linked, and the registries (the console's lists, the action
# factory) would differ from program to program with the batch layout. The sources that define
# such objects are kept out of the libraries' batches. Those of one library that every program
# links together (ZUN_REGISTRAR_BATCHES below, as measured by scripts/registrar-links.sh) compile
# in batches of their own, which are linked exactly where each of their sources was; the others
# compile on their own.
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

# Batches of self-registering sources. The sources of one entry that belong to one library
# compile together in a batch of their own (the other sources of the entry, and those that no
# longer register, are left out): each entry's sources are linked into exactly the same programs
# when each has its object file, so one object for all of them registers in every program what
# their own objects did. A registering source of no entry compiles on its own. An entry is kept
# to sources that every program links for the same reason (the library's core: its registries,
# its manager, the game library's world). scripts/registrar-links.sh, run on a build configured
# with ZUN_UNITY_BATCH_REGISTRARS=OFF (each on its own) and given a configure's
# unity_registrar_batches.txt, checks that every program links all of each batch's sources or
# none; run it when a program is added or stops calling into a subsystem, and before an entry
# changes (docs/design/build.md, "The self-registering sources in batches"). Sources are
# separated by white space.
set(ZUN_REGISTRAR_BATCHES
  # Linked wherever baselib is: the console, its commands and variables, the log.
  "baselib/command.cpp baselib/console.cpp baselib/cvar.cpp baselib/log.cpp"
  # The file system's devices and the system variables.
  "baselib/moddevice.cpp baselib/system.cpp"
  # The mixer and the sound registry; then the ambient sounds and music.
  "audio/mixer.cpp audio/registry.cpp audio/voice/voice_commands.cpp"
  "audio/ambient.cpp audio/music.cpp"
  "input/devices.cpp input/inputmgr.cpp"
  "game/missions/mission.cpp game/missions/mission_services.cpp"
  # The game's world, in two batches: the scene's sources, then the objects, persons, routes and
  # actions.
  "game/scene/scene_grid.cpp game/scene/scene_lighting.cpp game/scene/escene_weather.cpp
   game/scene/scene_cvars.cpp game/scene/escene_savegame.cpp game/scene/escene_savegame_read.cpp
   game/scene/escene_commands.cpp game/scene/escene_vehicle_numbers.cpp"
  "game/objects/material.cpp game/objects/prototype_manager.cpp
   game/objects/open_house_cutaway.cpp game/actors/detail_polygon.cpp game/persons/person.cpp
   game/routefinder/street_graph.cpp game/routefinder/route_finder_console.cpp
   game/actions/action_registrations.cpp game/actions/halt_action.cpp
   game/actions/redirect_actions.cpp"
  # The session's, the free play's and the application's settings and services (app/game_app.cpp,
  # the application itself, is linked by fewer programs and compiles on its own).
  "game/session/campaign_progress.cpp game/session/game_start.cpp
   game/session/game_script_session.cpp game/session/highscores.cpp
   game/session/master_server.cpp game/session/multiplayer.cpp game/session/recording.cpp
   game/session/session_cvars.cpp"
  "game/freeplay/freeplay_commands.cpp game/freeplay/freeplay_schedule.cpp"
  "app/app_cvars.cpp app/app_wiring.cpp app/renderer_setup.cpp app/shell_services.cpp
   app/text_manager.cpp")

# zun_unity_keep_registrars_apart(FOLDER...): marks the sources of the static libraries declared
# below the given folders (relative to the checkout) that define self-registering objects
# SKIP_UNITY_BUILD_INCLUSION, and writes their list to unity_registrar_sources.txt in the build
# folder. With ZUN_UNITY_BATCH_REGISTRARS, each library's sources of an entry of
# ZUN_REGISTRAR_BATCHES are included by one file, registrar_batches/LIBRARY/batch_N.cxx of the
# build folder, compiled in their stead (the list: unity_registrar_batches.txt).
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

  # Keep the carrying sources out of their libraries' batches; those of one library that share an
  # entry of ZUN_REGISTRAR_BATCHES compile together in a batch of their own.
  set(report "")
  set(batch_report "")
  set(batch_dir ${CMAKE_BINARY_DIR}/registrar_batches)
  foreach(target IN LISTS libraries)
    set(carrying "")
    foreach(source IN LISTS sources_of_${target})
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
      if(relative IN_LIST carriers)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target}
          PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        list(APPEND report "${target} ${relative}")
        list(APPEND carrying ${relative})
      endif()
    endforeach()
    set(number 0)
    set(entries "")
    if(ZUN_UNITY_BATCH_REGISTRARS)
      set(entries ${ZUN_REGISTRAR_BATCHES})
    endif()
    foreach(entry IN LISTS entries)
      string(REGEX REPLACE "[ \t\r\n]+" ";" members "${entry}")
      set(batched "")
      foreach(member IN LISTS members)
        if(member IN_LIST carrying)
          list(APPEND batched ${member})
        endif()
      endforeach()
      list(LENGTH batched count)
      if(count LESS 2)
        continue()
      endif()
      # The batch includes its sources as a unity batch does (__FILE__ still names each source),
      # and the sources themselves are no longer compiled.
      set(text "/* The self-registering sources of ${target} that every program links together */\n")
      foreach(member IN LISTS batched)
        string(APPEND text "#include \"${CMAKE_SOURCE_DIR}/${member}\"\n")
        set_source_files_properties(${CMAKE_SOURCE_DIR}/${member} TARGET_DIRECTORY ${target}
          PROPERTIES HEADER_FILE_ONLY ON)
      endforeach()
      set(batch_file ${batch_dir}/${target}/batch_${number}.cxx)
      math(EXPR number "${number} + 1")
      # Written only when it changes, so that a configure does not recompile the batch.
      if(EXISTS ${batch_file})
        file(READ ${batch_file} old_text)
      else()
        set(old_text "")
      endif()
      if(NOT old_text STREQUAL text)
        file(WRITE ${batch_file} "${text}")
      endif()
      target_sources(${target} PRIVATE ${batch_file})
      set_source_files_properties(${batch_file} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      list(JOIN batched " " batched_text)
      list(APPEND batch_report "${target} ${batch_file} ${batched_text}")
    endforeach()
  endforeach()
  list(LENGTH sources source_count)
  list(LENGTH report kept_count)
  list(LENGTH batch_report batch_count)
  list(JOIN report "\n" report_text)
  list(JOIN batch_report "\n" batch_report_text)
  file(WRITE ${CMAKE_BINARY_DIR}/unity_registrar_sources.txt "${report_text}\n")
  file(WRITE ${CMAKE_BINARY_DIR}/unity_registrar_batches.txt "${batch_report_text}\n")
  message(STATUS "Unity batches: ${kept_count} of ${source_count} library sources define "
    "self-registering objects and stay out of the libraries' batches (unity_registrar_sources.txt); "
    "${batch_count} batches of them compile together (unity_registrar_batches.txt)")
endfunction()
