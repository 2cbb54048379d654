# ---- services: signed remote configurations and the "orbwire" string table --
set(_svc_src ${CMAKE_SOURCE_DIR}/tests/data/services)
set(_svc_out ${CMAKE_BINARY_DIR}/tests/services)
set(_svc_key ${TUNEMOOR_TEST_KEY})
set(_svc_outputs
    ${_svc_out}/a/cfg.tunemoor.test.json ${_svc_out}/b/cfg.tunemoor.test.json
    ${_svc_out}/orbwire_header.str ${_svc_out}/orbwire_english_us.str)
add_custom_command(
    OUTPUT ${_svc_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_svc_out}/a ${_svc_out}/b
    COMMAND remote-config-signer --key ${_svc_key} --name cfg.tunemoor.test --base sig.cfg.tunemoor.test
            --expire 600 --aes-key services-test-k1 --aes-iv services-testiv1 ${_svc_src}/remote/config_a.json ${_svc_out}/a
    COMMAND remote-config-signer --key ${_svc_key} --name cfg.tunemoor.test --base sig.cfg.tunemoor.test
            --expire 120 --aes-key services-test-k1 --aes-iv services-testiv1 ${_svc_src}/remote/config_b.json ${_svc_out}/b
    COMMAND strtable-compiler orbwire ${_svc_src}/orbwire_strings.txt ${_svc_out}
    DEPENDS remote-config-signer strtable-compiler ${_svc_key} ${_svc_src}/remote/config_a.json
            ${_svc_src}/remote/config_b.json ${_svc_src}/orbwire_strings.txt
    COMMENT "Signing test remote configurations")
add_custom_target(services_fixtures DEPENDS ${_svc_outputs})
add_dependencies(${TUNEMOOR_TEST_TARGET} services_fixtures)
# ---- end services -------------------------------------------------------------
