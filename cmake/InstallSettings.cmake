# Puts the shipped settings file beside the program where there is none yet; a learner's
# file is never overwritten. Called as: cmake -DSRC=<shipped> -DDST=<beside program> -P this
if(NOT EXISTS "${DST}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
