# The fuzz targets: one reader of outside data each. zun_fuzz_target is defined twice: as a
# libFuzzer program in fuzz/CMakeLists.txt (clang) and as a replay test of the seed corpus and
# crash reproducers in tests/fuzz/CMakeLists.txt (the normal test build). A target whose
# libraries are not part of the build is left out.
zun_fuzz_target(xml_fuzz SOURCES xml_fuzz.cpp DEPS baselib)
zun_fuzz_target(binaryxml_fuzz SOURCES binaryxml_fuzz.cpp DEPS baselib)
zun_fuzz_target(archive_fuzz SOURCES archive_fuzz.cpp DEPS baselib net vehicles)
zun_fuzz_target(image_fuzz SOURCES image_fuzz.cpp DEPS engine)
zun_fuzz_target(gltf_fuzz SOURCES gltf_fuzz.cpp DEPS engine)
zun_fuzz_target(savegame_fuzz SOURCES savegame_fuzz.cpp DEPS app)
zun_fuzz_target(audio_fuzz SOURCES audio_fuzz.cpp DEPS audio)
zun_fuzz_target(stringtable_fuzz SOURCES stringtable_fuzz.cpp DEPS baselib)
zun_fuzz_target(floor_fuzz SOURCES floor_fuzz.cpp DEPS terrain)
zun_fuzz_target(light_fuzz SOURCES light_fuzz.cpp DEPS scene_lights)
zun_fuzz_target(particle_fuzz SOURCES particle_fuzz.cpp DEPS particles)
zun_fuzz_target(physics_fuzz SOURCES physics_fuzz.cpp DEPS physics)
zun_fuzz_target(font_fuzz SOURCES font_fuzz.cpp DEPS app)
zun_fuzz_target(objrecord_fuzz SOURCES objrecord_fuzz.cpp DEPS houses persons net)
zun_fuzz_target(video_fuzz SOURCES video_fuzz.cpp DEPS video)
zun_fuzz_target(map_fuzz SOURCES map_fuzz.cpp DEPS map_actor_classes)
zun_fuzz_target(reader_fuzz SOURCES reader_fuzz.cpp DEPS app)
zun_fuzz_target(record_fuzz SOURCES record_fuzz.cpp DEPS map_actor_classes)
zun_fuzz_target(mpevent_fuzz SOURCES mpevent_fuzz.cpp DEPS net)
zun_fuzz_target(player_file_fuzz SOURCES player_file_fuzz.cpp DEPS session)
zun_fuzz_target(game_data_fuzz SOURCES game_data_fuzz.cpp DEPS hud)
# The map, reader, record and game data targets read the bundled prototypes of the source tree.
foreach(zun_fuzz_media_target map_fuzz map_fuzz_replay reader_fuzz reader_fuzz_replay record_fuzz record_fuzz_replay
    game_data_fuzz game_data_fuzz_replay)
  if(TARGET ${zun_fuzz_media_target})
    target_compile_definitions(${zun_fuzz_media_target} PRIVATE ZUN_FUZZ_SOURCE_MEDIA="${CMAKE_SOURCE_DIR}/media/")
  endif()
endforeach()
# The savegame target loads its inputs into the running game: the game's program names the data
# tree beside it (the build's media, with the default map).
foreach(zun_fuzz_game_target savegame_fuzz savegame_fuzz_replay)
  if(TARGET ${zun_fuzz_game_target} AND TARGET zun)
    target_compile_definitions(${zun_fuzz_game_target} PRIVATE ZUN_FUZZ_GAME_PROGRAM="$<TARGET_FILE:zun>")
    add_dependencies(${zun_fuzz_game_target} zun)
    if(TARGET media)
      add_dependencies(${zun_fuzz_game_target} media)
    endif()
  endif()
endforeach()
