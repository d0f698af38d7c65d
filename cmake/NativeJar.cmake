# Makes a jar of the classes in CLASSES_DIR and, under native/PLATFORM/, a
# stripped copy of each library listed in LIBRARIES (lines "<built file>=<name
# in the jar>", in load order), with libraries.sha256: "<sha256>  <name>" per
# library, in the same order, which the loader checks every copy against.
#   cmake -DJAR= -DSTRIP= -DOUTPUT= -DCLASSES_DIR= -DPLATFORM= -DLIBRARIES=
#         -DMANIFEST= -DSTAGING= -P NativeJar.cmake
set(folder ${STAGING}/native/${PLATFORM})
file(REMOVE_RECURSE ${STAGING})
file(MAKE_DIRECTORY ${folder})
file(STRINGS ${LIBRARIES} entries)
set(hashes "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "=.*" "" built "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" name "${entry}")
  file(COPY_FILE ${built} ${folder}/${name})
  execute_process(COMMAND ${STRIP} --strip-unneeded ${folder}/${name} COMMAND_ERROR_IS_FATAL ANY)
  file(SHA256 ${folder}/${name} hash)
  string(APPEND hashes "${hash}  ${name}\n")
endforeach()
file(WRITE ${folder}/libraries.sha256 "${hashes}")
file(REMOVE ${OUTPUT})
execute_process(
  COMMAND ${JAR} --create --file ${OUTPUT} --manifest ${MANIFEST} -C ${CLASSES_DIR} . -C ${STAGING} native
  COMMAND_ERROR_IS_FATAL ANY)
