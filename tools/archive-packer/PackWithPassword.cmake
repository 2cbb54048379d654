# Runs the archive packer with a password read from a private file and handed
# over in the environment, so that no command line carries it.
#   cmake -DPACKER=... -DPASSWORD_FILE=... -DOUTPUT=... -DFOLDER=... [-DPREFIX=...] -P PackWithPassword.cmake
file(READ ${PASSWORD_FILE} password)
set(ENV{TUNEMOOR_ARCHIVE_PASSWORD} "${password}")
set(args -o ${OUTPUT} --dir ${FOLDER})
if(PREFIX)
  list(APPEND args --prefix ${PREFIX})
endif()
execute_process(COMMAND ${PACKER} ${args} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "archive-packer failed (${result})")
endif()
