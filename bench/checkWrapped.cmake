# Fails when the game's library calls an OpenGL entry point that the
# benchmark's recorder does not wrap and that is not one of the calls made
# outside any benchmarked frame: such a call would reach the driver unseen,
# missing from the floor's replay and made even while the drawing is muted.
# Run by ctest with -DNM=... -DLIBRARY=... -DWRAPPED=a,b,... -DOUTSIDE=a,b,...
string(REPLACE "," ";" wrapped "${WRAPPED}")
string(REPLACE "," ";" outside "${OUTSIDE}")
execute_process(COMMAND "${NM}" -u --format=just-symbols "${LIBRARY}"
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${LIBRARY}")
endif()
string(REGEX MATCHALL "(^|\n)(glu?[A-Z][A-Za-z0-9_]*|SDL_GL_[A-Za-z0-9_]*)" found "${symbols}")
set(missing "")
foreach(symbol ${found})
  string(STRIP "${symbol}" symbol)
  list(FIND wrapped "${symbol}" w)
  list(FIND outside "${symbol}" o)
  if(w EQUAL -1 AND o EQUAL -1)
    list(APPEND missing "${symbol}")
  endif()
endforeach()
list(REMOVE_DUPLICATES missing)
if(missing)
  message(FATAL_ERROR "OpenGL calls of the game that the recorder does not wrap: ${missing}")
endif()
list(REMOVE_DUPLICATES found)
list(LENGTH found n)
message(STATUS "every one of the ${n} OpenGL entry points called is wrapped or made outside a frame")
