# Makes BASE-sources.jar (every .java under the SOURCE_ROOTS, "|"-separated)
# and BASE-javadoc.jar (their javadoc, against the jars of CLASSPATH).
#   cmake -DJAR= -DJAVADOC= -DRELEASE= -DSOURCE_ROOTS= -DCLASSPATH= -DBASE= -DTITLE=
#         -P DocJars.cmake
string(REPLACE "|" ";" roots "${SOURCE_ROOTS}")
set(sources_dir ${BASE}-sources)
set(javadoc_dir ${BASE}-javadoc)
file(REMOVE_RECURSE ${sources_dir} ${javadoc_dir})
foreach(root IN LISTS roots)
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/*.java)
  foreach(file IN LISTS files)
    configure_file(${root}/${file} ${sources_dir}/${file} COPYONLY)
  endforeach()
endforeach()
file(GLOB_RECURSE sources ${sources_dir}/*.java)
set(classpath_option)
if(CLASSPATH)
  set(classpath_option -classpath ${CLASSPATH})
endif()
# Missing comments are allowed: the generated classes document the class, not
# each native method (its C function's name says what it does).
execute_process(
  COMMAND ${JAVADOC} --release ${RELEASE} -encoding UTF-8 -quiet -Xdoclint:all,-missing -Werror
          -notimestamp -doctitle ${TITLE} -windowtitle ${TITLE} ${classpath_option}
          -d ${javadoc_dir} ${sources}
  COMMAND_ERROR_IS_FATAL ANY)
foreach(kind sources javadoc)
  file(REMOVE ${BASE}-${kind}.jar)
  execute_process(COMMAND ${JAR} --create --file ${BASE}-${kind}.jar -C ${BASE}-${kind} .
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
