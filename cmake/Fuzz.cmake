# Fuzz targets: one program per fuzz/*.cpp, each with a small seed corpus
# that the project's own tools make at build time in
# <build>/fuzz-seeds/<target>/. Two builds include this file:
# - `make fuzz` (TUNEMOOR_FUZZ, clang) links each target with libFuzzer;
#   target fuzz_all builds them all, and the Makefile runs each for
#   FUZZ_SECONDS.
# - the test build links each target with a replay main instead and runs its
#   seeds and the minimised findings of past runs (fuzz/regressions/<target>/)
#   as one CTest test per target, label "fuzz", so that no target stops
#   building and no old finding comes back.
set(TUNEMOOR_FUZZ_SEEDS ${CMAKE_BINARY_DIR}/fuzz-seeds)
# The harnesses' shared support (and in the test build the replay main) is
# compiled once and linked into each target.
set(_fuzz_support_sources ${CMAKE_SOURCE_DIR}/fuzz/support/FuzzSupport.cpp)
if(NOT TUNEMOOR_FUZZ)
  list(APPEND _fuzz_support_sources ${CMAKE_SOURCE_DIR}/fuzz/support/ReplayMain.cpp)
endif()
add_library(fuzz_support OBJECT ${_fuzz_support_sources})
target_link_libraries(fuzz_support PUBLIC engine_core)
target_compile_definitions(fuzz_support PRIVATE TUNEMOOR_LSAN_SUPP="${CMAKE_SOURCE_DIR}/tests/lsan.supp")
set(_fuzz_targets "")
set(_fuzz_names "")
set(_fuzz_libs_league_replies providers)
set(_fuzz_libs_signin_urls providers)
set(_fuzz_libs_user_store_records engine_services)
foreach(_name bxml param_blob raw_image string_table zip_archive)
  set(_fuzz_libs_${_name} engine_core)
endforeach()
set(_fuzz_libs_dns_message engine_platform_net)
set(_fuzz_libs_input_bindings engine_platform_input)
set(_fuzz_libs_ogg_vorbis engine_platform_audio)
set(_fuzz_libs_remote_config engine_services)
foreach(_name atlas_file binmodel object_tree ptc_file sprite_sheet svg texture_readers)
  set(_fuzz_libs_${_name} engine_render)
endforeach()
set(_fuzz_libs_ui_screen engine_ui)
foreach(_name cloud_documents packed_records player_save_xml script_args)
  set(_fuzz_libs_${_name} game_core)
endforeach()
foreach(_name composed_textures studio_nodes studio_room texture_compositor)
  set(_fuzz_libs_${_name} game_scene)
endforeach()
file(GLOB _fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
foreach(_f IN LISTS _fuzz_sources)
  get_filename_component(_name ${_f} NAME_WE)
  if(TUNEMOOR_FUZZ)
    add_executable(fuzz_${_name} ${_f})
    target_compile_options(fuzz_${_name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${_name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(fuzz_${_name} ${_f})
  endif()
  target_compile_definitions(fuzz_${_name} PRIVATE
      TUNEMOOR_LSAN_SUPP="${CMAKE_SOURCE_DIR}/tests/lsan.supp"
      TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The signed seeds come from this build folder's test key.
  if(_name STREQUAL "remote_config")
    target_compile_definitions(fuzz_${_name} PRIVATE TUNEMOOR_TEST_KEY_DIR="${TUNEMOOR_TEST_KEY_DIR}")
  endif()
  # A target that names its layers links only those: the fuzz build then
  # reaches it without compiling the whole game.
  if(DEFINED _fuzz_libs_${_name})
    target_link_libraries(fuzz_${_name} PRIVATE fuzz_support ${_fuzz_libs_${_name}})
  elseif(_name MATCHES "^orbwire_")
    target_link_libraries(fuzz_${_name} PRIVATE fuzz_support orbwire)
  else()
    target_link_libraries(fuzz_${_name} PRIVATE fuzz_support tunemoor_all)
  endif()
  list(APPEND _fuzz_targets fuzz_${_name})
  list(APPEND _fuzz_names ${_name})
endforeach()

# ---- seeds ------------------------------------------------------------------
# Tools built here carry the sanitizers too; their leaks at exit do not matter.
set(_seed_env ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)
set(_seeds ${TUNEMOOR_FUZZ_SEEDS})
set(_seed_outputs "")
macro(fuzz_seed_dirs)
  foreach(_d ${ARGN})
    file(MAKE_DIRECTORY ${_seeds}/${_d})
  endforeach()
endmacro()
fuzz_seed_dirs(zip_archive bxml ui_screen string_table texture_readers atlas_file sprite_sheet svg raw_image
               dns_message input_bindings param_blob player_save_xml cloud_documents packed_records
               remote_config ogg_vorbis script_args orbwire_json orbwire_reply binmodel object_tree
               ptc_file studio_room studio_nodes texture_compositor orbwire_journal orbwire_lua
               composed_textures orbwire_replies
               league_replies user_store_records signin_urls)

# Journals: the repeated changes compaction folds, and a parent-level set
# after child edits that it must not move ahead of them.
file(WRITE ${_seeds}/orbwire_journal/fold.json "[0,\"a\",20,\"x\",1,20,\"x\",2,1,20,\"y\",5,30,\"s\",\"ab\",30,\"s\",\"cd\"]")
file(WRITE ${_seeds}/orbwire_journal/flush.json "[0,\"a\",20,\"x\",1,1,10,\"a\",{},0,60,\"a\",\"b\"]")

# League replies: members, activity and top leagues as the service answers them.
file(WRITE ${_seeds}/league_replies/users.json "{\"ttl\":60,\"results\":{\"100001\":{\"displayName\":\"Ann\",\"countryId\":\"NZ\",\"userMetaData\":\"m\",\"todayScore\":500,\"todayScoreMetaData\":\"s\",\"todayScoreTs\":1800000000,\"yesterdayScore\":2.5,\"yesterdayScoreTs\":1799990000},\"x\":3}}")
file(WRITE ${_seeds}/league_replies/activity.json "{\"ttl\":30,\"results\":{\"1800000000\":{\"displayName\":\"Ann\",\"leagueId\":\"league-Club\",\"score\":\"12.5\",\"type\":\"global\"},\"abc\":{\"score\":1,\"type\":\"league\"}}}")
file(WRITE ${_seeds}/league_replies/top.json "{\"results\":{\"Club\":{\"score\":840},\"Garage\":{\"score\":120},\"Arena\":{\"score\":-1e30},\"Bad\":{\"score\":\"7\"}}}")

# Shared-folder records ('0' a pasteboard file, '1' an enciphered users
# record, '2' a keychain item), and sign-in redirects ('0' Facebook, '1'
# Google; "{state}" is the sign-in's own state value).
file(WRITE ${_seeds}/user_store_records/board.txt "0orbwireUIPasteboardData 5\nabcdeother 0\n")
set(_users "{\"users\":{\"u1\":{\"idMap\":{\"owauth\":\"t\",\"localGUID\":\"g\"},\"isGuest\":true},\"u2\":{}},\"slots\":{\"0\":\"u1\",\"1\":\"u2\",\"-1\":\"u1\",\"99999999999\":\"u2\"}}")
file(WRITE ${_seeds}/user_store_records/record.json "1${_users}")
file(WRITE ${_seeds}/user_store_records/keychain.json "2${_users}")
file(WRITE ${_seeds}/signin_urls/facebook.txt "0fb123456tunemoor://authorize#access_token=abc%20d&expires_in=3600&state={state}")
file(WRITE ${_seeds}/signin_urls/facebook-error.txt "0fb123456tunemoor://authorize?error=access_denied&state={state}&x")
file(WRITE ${_seeds}/signin_urls/google.txt "1example.apps.client:/oauth2callback?state={state}&access_token=ya29&refresh_token=r&expires_in=3600")
file(WRITE ${_seeds}/signin_urls/google-forged.txt "1example.apps.client:/oauth2callback#state=guess&access_token=ya29")

# Scripts: a class with a method, a loop that runs out of budget, a sandbox probe.
file(WRITE ${_seeds}/orbwire_lua/class.lua "A = {__index = OOIndex} function A.f(self) return 1 end a = setmetatable({}, A) return a:f()")
file(WRITE ${_seeds}/orbwire_lua/loop.lua "local t = {} while true do t[#t + 1] = string.rep('x', 99) end")
file(WRITE ${_seeds}/orbwire_lua/probe.lua "return load, os.execute, io, include('../x.lua'), compile('/etc/passwd')")
# Exported values: methods, members, a finalizer reached by hand, a collected value reused.
file(WRITE ${_seeds}/orbwire_lua/values.lua "local v = Value() v:GetMemberByString('a'):SetAsInt(3) v:GetMemberByInt(2):SetAsString('x') local w = Value() w:SetAsValue(v) return w:GetMemberByString('a'):AsInt(), v:GetMemberName(0):AsString(), w:GetMemberCount(), w:Hash()")
file(WRITE ${_seeds}/orbwire_lua/finalizer.lua "local v = Value() pcall(function() getmetatable(v).__gc(v) end) v:SetAsInt(1) local k = v:GetKey() collectgarbage() return OrbwireProvider:GetStoreProvider()")

# Archives from the packer, in each of its encryption methods.
set(_archive_src ${CMAKE_SOURCE_DIR}/tests/data/archive/DataIOS)
file(GLOB_RECURSE _archive_inputs CONFIGURE_DEPENDS ${_archive_src}/*)
add_custom_command(
    OUTPUT ${_seeds}/zip_archive/aes.zip ${_seeds}/zip_archive/trad.zip ${_seeds}/zip_archive/stored.zip
    COMMAND ${_seed_env} TUNEMOOR_ARCHIVE_PASSWORD=fixture-pass-01
            $<TARGET_FILE:archive-packer> -o ${_seeds}/zip_archive/aes.zip --method aes256 --dir ${_archive_src}
    COMMAND ${_seed_env} TUNEMOOR_ARCHIVE_PASSWORD=fixture-pass-01
            $<TARGET_FILE:archive-packer> -o ${_seeds}/zip_archive/trad.zip --method trad --dir ${_archive_src}
    COMMAND ${_seed_env} $<TARGET_FILE:archive-packer> -o ${_seeds}/zip_archive/stored.zip --method none
            --dir ${_archive_src}
    DEPENDS archive-packer ${_archive_inputs}
    COMMENT "Fuzz seeds: archives")
list(APPEND _seed_outputs ${_seeds}/zip_archive/aes.zip)

# Binary XML from the image writer, beside its text.
set(_sample_xml ${CMAKE_SOURCE_DIR}/tests/data/xml/sample.xml)
add_custom_command(
    OUTPUT ${_seeds}/bxml/sample.bxml
    COMMAND ${_seed_env} $<TARGET_FILE:bxml-writer> ${_sample_xml} ${_seeds}/bxml/sample.bxml
    COMMAND ${CMAKE_COMMAND} -E copy ${_sample_xml} ${_seeds}/bxml/sample.xml
    DEPENDS bxml-writer ${_sample_xml}
    COMMENT "Fuzz seeds: binary XML")
list(APPEND _seed_outputs ${_seeds}/bxml/sample.bxml)

# Screens from the compiler, beside their component XML.
set(_screen_sources ${CMAKE_SOURCE_DIR}/tests/data/ui/screens/tapbutton.xml
    ${CMAKE_SOURCE_DIR}/tests/data/ui/screens/scriptedpanel.xml ${CMAKE_SOURCE_DIR}/data/xml/ui/screens/samplemenu.xml)
file(GLOB _screen_types CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/xml/ui/components/*.xml)
add_custom_command(
    OUTPUT ${_seeds}/ui_screen/tapbutton.uiscreen
    COMMAND ${_seed_env} $<TARGET_FILE:screen-compiler> --data ${CMAKE_SOURCE_DIR}/data --out-dir ${_seeds}/ui_screen
            ${_screen_sources}
    COMMAND ${CMAKE_COMMAND} -E copy ${_screen_sources} ${_seeds}/ui_screen/
    DEPENDS screen-compiler ${_screen_sources} ${_screen_types}
    COMMENT "Fuzz seeds: screens")
list(APPEND _seed_outputs ${_seeds}/ui_screen/tapbutton.uiscreen)

# String tables from the string-table compiler.
set(_strings ${CMAKE_SOURCE_DIR}/tests/data/stringtables/test_strings.txt)
add_custom_command(
    OUTPUT ${_seeds}/string_table/test_header.str
    COMMAND ${_seed_env} $<TARGET_FILE:strtable-compiler> -q test ${_strings} ${_seeds}/string_table
    DEPENDS strtable-compiler ${_strings}
    COMMENT "Fuzz seeds: string tables")
list(APPEND _seed_outputs ${_seeds}/string_table/test_header.str)

# TEX files from the texture tool.
add_custom_command(
    OUTPUT ${_seeds}/texture_readers/solid.tex ${_seeds}/texture_readers/box.tex
    COMMAND ${_seed_env} $<TARGET_FILE:tex-tool> solid 4 4 FF8000FF ${_seeds}/texture_readers/solid.tex
    COMMAND ${_seed_env} $<TARGET_FILE:tex-tool> box 8 4 102030FF F0E0D0FF 1 ${_seeds}/texture_readers/box.tex
    DEPENDS tex-tool
    COMMENT "Fuzz seeds: TEX files")
list(APPEND _seed_outputs ${_seeds}/texture_readers/solid.tex)

# Atlas files from the atlas generator; sprite sheets from the placeholder art.
add_custom_command(
    OUTPUT ${_seeds}/atlas_file/embedded.atlas ${_seeds}/sprite_sheet/binaries/sheet.bin
    COMMAND ${_seed_env} $<TARGET_FILE:atlas-generator> --page 32 --padding 1 --format 2
            ${_seeds}/atlas_file/embedded.atlas red=12x8:FF0000FF green=5x7:00FF0080
    COMMAND ${_seed_env} $<TARGET_FILE:placeholder-art> ${_seeds}/sprite_sheet sheet 32 16 "a@0,0,8,8,E0B020"
            "b@8,0,4,12,30A0E0,rot,full=6/14,off=1/-1"
    DEPENDS atlas-generator placeholder-art
    COMMENT "Fuzz seeds: atlases and sprite sheets")
list(APPEND _seed_outputs ${_seeds}/atlas_file/embedded.atlas)

# Ogg Vorbis from the sound tool's tone mode (the audio tests' fixtures come from it too).
add_custom_command(
    OUTPUT ${_seeds}/ogg_vorbis/tone.ogg ${_seeds}/ogg_vorbis/stereo.ogg
    COMMAND ${_seed_env} $<TARGET_FILE:sound-tool> tone ${_seeds}/ogg_vorbis/tone.ogg 22050 1 2205 441 0.5
            LOOPSAMPLES=100
    COMMAND ${_seed_env} $<TARGET_FILE:sound-tool> tone ${_seeds}/ogg_vorbis/stereo.ogg 8000 2 800 300 0.5
    DEPENDS sound-tool
    COMMENT "Fuzz seeds: Ogg Vorbis")
list(APPEND _seed_outputs ${_seeds}/ogg_vorbis/tone.ogg)

# Signed remote configurations from the signer (test key), and the seeds the
# engine's own writers make: saves, cloud documents, packed records, DNS
# messages, script arguments, parameter blobs, songs in progress.
set(_rc_key ${TUNEMOOR_TEST_KEY})
set(_rc_json ${CMAKE_SOURCE_DIR}/tests/data/services/remote/config_a.json)
set(_rc_out ${CMAKE_BINARY_DIR}/fuzz-signed)
add_executable(fuzz-seed-writer ${CMAKE_SOURCE_DIR}/fuzz/support/SeedWriter.cpp
               ${CMAKE_SOURCE_DIR}/fuzz/support/OrbwireSeeds.cpp)
target_link_libraries(fuzz-seed-writer PRIVATE game_core engine_render orbwire)
add_custom_command(
    OUTPUT ${_seeds}/script_args/train.json ${_seeds}/remote_config/cdn.seed
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_rc_out}
    COMMAND ${_seed_env} $<TARGET_FILE:remote-config-signer> --key ${_rc_key} --name cfg.fuzz.test
            --base sig.cfg.fuzz.test --expire 600 --aes-key services-test-k1 --aes-iv services-testiv1
            ${_rc_json} ${_rc_out}
    COMMAND ${_seed_env} $<TARGET_FILE:fuzz-seed-writer> ${_seeds} ${_rc_out}/cfg.fuzz.test. ${_rc_json}
    DEPENDS fuzz-seed-writer remote-config-signer ${_rc_key} ${_rc_json}
    COMMENT "Fuzz seeds: remote configurations, saves, records and messages")
list(APPEND _seed_outputs ${_seeds}/script_args/train.json)

# The online client's shipped static data, as JSON texts.
file(GLOB _orbwire_json CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/orbwire/*.json)
add_custom_command(
    OUTPUT ${_seeds}/orbwire_json/offlineInfo.json
    COMMAND ${CMAKE_COMMAND} -E copy ${_orbwire_json} ${_seeds}/orbwire_json/
    DEPENDS ${_orbwire_json}
    COMMENT "Fuzz seeds: online static data")
list(APPEND _seed_outputs ${_seeds}/orbwire_json/offlineInfo.json)
# The studio's two JSON files: the placeholder studio and the test fixtures.
add_custom_command(
    OUTPUT ${_seeds}/studio_room/Studio1_ios_hd.json ${_seeds}/studio_nodes/Studio1Nodes_ios_hd.json
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/Studios/Studio1_ios_hd.json
            ${CMAKE_SOURCE_DIR}/tests/data/studio/room_tiny.json ${_seeds}/studio_room/
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/Studios/Studio1Nodes_ios_hd.json
            ${CMAKE_SOURCE_DIR}/tests/data/studio/nodes_tiny.json ${_seeds}/studio_nodes/
    DEPENDS ${CMAKE_SOURCE_DIR}/data/Studios/Studio1_ios_hd.json ${CMAKE_SOURCE_DIR}/data/Studios/Studio1Nodes_ios_hd.json
            ${CMAKE_SOURCE_DIR}/tests/data/studio/room_tiny.json ${CMAKE_SOURCE_DIR}/tests/data/studio/nodes_tiny.json
    COMMENT "Fuzz seeds: studio room and nodes files")
list(APPEND _seed_outputs ${_seeds}/studio_room/Studio1_ios_hd.json)

# Particle effects from the effects compiler, over the sample data's source.
add_custom_command(
    OUTPUT ${_seeds}/ptc_file/particles.ptc
    COMMAND ${_seed_env} $<TARGET_FILE:ptc-compiler> ${CMAKE_SOURCE_DIR}/data/particles/particles.txt
            ${_seeds}/ptc_file/particles.ptc
    DEPENDS ptc-compiler ${CMAKE_SOURCE_DIR}/data/particles/particles.txt
    COMMENT "Fuzz seeds: particle effects")
list(APPEND _seed_outputs ${_seeds}/ptc_file/particles.ptc)

if(TUNEMOOR_FUZZ)
  add_custom_target(fuzz_seeds DEPENDS ${_seed_outputs})
  add_custom_target(fuzz_all DEPENDS ${_fuzz_targets} fuzz_seeds)
  return()
endif()

# ---- replay tests (test build) ----------------------------------------------
add_custom_target(fuzz_seeds ALL DEPENDS ${_seed_outputs})
# Seeds that trip a fault mended elsewhere, left out until the mend arrives:
# set(_fuzz_skip_<target> NAME...).
set(_fuzz_env
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0${TUNEMOOR_SYMBOLIZER_OPTION}"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1${TUNEMOOR_SYMBOLIZER_OPTION}")
foreach(_name IN LISTS _fuzz_names)
  set(_args "")
  foreach(_skip IN LISTS _fuzz_skip_${_name})
    list(APPEND _args --skip ${_skip})
  endforeach()
  list(APPEND _args ${_seeds}/${_name})
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/fuzz/regressions/${_name})
    list(APPEND _args ${CMAKE_SOURCE_DIR}/fuzz/regressions/${_name})
  endif()
  add_test(NAME fuzz_${_name} COMMAND fuzz_${_name} ${_args})
  set_tests_properties(fuzz_${_name} PROPERTIES LABELS fuzz ENVIRONMENT "${_fuzz_env}")
endforeach()
