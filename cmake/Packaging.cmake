# What `cmake --install` lays out, and the jars it ships:
#   bin/                 orvo-model (RUNPATH $ORIGIN/../lib)
#   lib/                 the libraries of MODEL_SHIPPED_LIBRARIES (RUNPATH $ORIGIN)
#   lib/debug/.build-id/ their debug information, when MODEL_SPLIT_DEBUG is on
#   include/orvo/        the headers of MODEL_SHIPPED_HEADERS
#   lib/cmake/OrvoModel/ find_package(OrvoModel): Orvo::Model, Orvo::Support, Orvo::Text
#   lib/pkgconfig/       orvo-model.pc
#   share/java/          the jars of model_publish_jar
#   share/maven-repo/    the same jars with their poms, sources and javadoc, as a Maven repository
include(CMakePackageConfigHelpers)

if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  set(split_default ON)
else()
  set(split_default OFF)
endif()
option(MODEL_SPLIT_DEBUG
  "Install the libraries stripped, their debug information in lib/debug/.build-id/" ${split_default})
find_program(MODEL_OBJCOPY NAMES objcopy REQUIRED)
find_program(MODEL_STRIP NAMES strip REQUIRED)
find_program(MODEL_READELF NAMES readelf REQUIRED)
# The javadoc of the JDK whose javac builds.
get_filename_component(javac_dir "${Java_JAVAC_EXECUTABLE}" REALPATH)
get_filename_component(javac_dir "${javac_dir}" DIRECTORY)
find_program(MODEL_JAVADOC NAMES javadoc HINTS ${javac_dir} REQUIRED)

# The folder of the self-loading jar that holds this platform's libraries,
# named as the loader (com.orvo.natives.NativeLibraries) names it.
string(TOLOWER "${CMAKE_SYSTEM_NAME}" native_os)
if(native_os STREQUAL "darwin")
  set(native_os macos)
endif()
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" native_arch)
if(native_arch MATCHES "^(amd64|x86_64|x64)$")
  set(native_arch x86_64)
elseif(native_arch MATCHES "^(arm64|aarch64)$")
  set(native_arch aarch64)
endif()
set(MODEL_NATIVE_PLATFORM ${native_os}-${native_arch})

set(MODEL_JAR_DIR ${CMAKE_BINARY_DIR}/jars)
set(MODEL_MAVEN_GROUP com.orvo)
set(MODEL_MAVEN_DIR ${CMAKE_INSTALL_DATADIR}/maven-repo)

# ---- the libraries and headers ----
install(TARGETS ${MODEL_SHIPPED_LIBRARIES}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(MODEL_SPLIT_DEBUG)
  set(split_files)
  foreach(library IN LISTS MODEL_SHIPPED_LIBRARIES)
    list(APPEND split_files "\${prefix}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${library}>")
  endforeach()
  install(CODE "
    set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(MODEL_SPLIT_FILES \"${split_files}\")
    set(MODEL_DEBUG_DIR \"\${prefix}/${CMAKE_INSTALL_LIBDIR}/debug\")
    set(MODEL_OBJCOPY \"${MODEL_OBJCOPY}\")
    set(MODEL_STRIP \"${MODEL_STRIP}\")
    set(MODEL_READELF \"${MODEL_READELF}\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/SplitDebug.cmake\")")
endif()
install(TARGETS orvo_model RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM MODEL_SHIPPED_HEADERS PREPEND ${MODEL_INCLUDE_DIR}/ OUTPUT_VARIABLE header_files)
install(FILES ${header_files} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvo)

# ---- find_package(OrvoModel) and pkg-config ----
set(MODEL_HEADER_INSTALL_DIR ${CMAKE_INSTALL_INCLUDEDIR}/orvo)
set(MODEL_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvoModel)
foreach(library OrvoModel OrvoSupport OrvoText)
  set(${library}_FILE
    ${CMAKE_SHARED_LIBRARY_PREFIX}${library}${CMAKE_SHARED_LIBRARY_SUFFIX}.${PROJECT_VERSION})
  set(${library}_SONAME
    ${CMAKE_SHARED_LIBRARY_PREFIX}${library}${CMAKE_SHARED_LIBRARY_SUFFIX}.${PROJECT_VERSION_MAJOR})
endforeach()
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/OrvoModelConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/OrvoModelConfig.cmake
  INSTALL_DESTINATION ${MODEL_CMAKE_INSTALL_DIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR MODEL_HEADER_INSTALL_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/OrvoModelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/OrvoModelConfig.cmake
              ${CMAKE_BINARY_DIR}/package/OrvoModelConfigVersion.cmake
  DESTINATION ${MODEL_CMAKE_INSTALL_DIR})

# The .pc file finds the prefix from its own folder, so the tree can be moved.
file(RELATIVE_PATH MODEL_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_SOURCE_DIR}/cmake/orvo-model.pc.in ${CMAKE_BINARY_DIR}/package/orvo-model.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/orvo-model.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# ---- the self-loading jar of the raw classes ----
# The raw classes, and under native/<platform>/ a stripped copy of
# each shipped library under its plain name (libOrvoModel.so: the name the
# bridge needs), with libraries.sha256 listing them
# in load order (the order of MODEL_SHIPPED_LIBRARIES).
set(MODEL_RAW_JAR ${MODEL_JAR_DIR}/model-raw-${PROJECT_VERSION}.jar)
set(native_list)
foreach(library IN LISTS MODEL_SHIPPED_LIBRARIES)
  string(APPEND native_list "$<TARGET_FILE:${library}>=$<TARGET_LINKER_FILE_NAME:${library}>\n")
endforeach()
file(GENERATE OUTPUT ${MODEL_JAR_DIR}/native-libraries.txt CONTENT "${native_list}")
file(WRITE ${MODEL_JAR_DIR}/model-raw.MF
  "Implementation-Title: ${MODEL_MAVEN_GROUP}:model-raw\n"
  "Implementation-Version: ${PROJECT_VERSION}\n"
  "Automatic-Module-Name: com.orvo.model.raw\n")
add_custom_command(
  OUTPUT ${MODEL_RAW_JAR}
  COMMAND ${CMAKE_COMMAND}
    -DJAR=${Java_JAR_EXECUTABLE} -DSTRIP=${MODEL_STRIP} -DOUTPUT=${MODEL_RAW_JAR}
    -DCLASSES_DIR=${JAVA_CLASSES_DIR} -DPLATFORM=${MODEL_NATIVE_PLATFORM}
    -DLIBRARIES=${MODEL_JAR_DIR}/native-libraries.txt -DMANIFEST=${MODEL_JAR_DIR}/model-raw.MF
    -DSTAGING=${MODEL_JAR_DIR}/model-raw-native
    -P ${CMAKE_SOURCE_DIR}/cmake/NativeJar.cmake
  DEPENDS ${MODEL_SHIPPED_LIBRARIES} ${CMAKE_BINARY_DIR}/java.stamp
          ${MODEL_JAR_DIR}/native-libraries.txt ${CMAKE_SOURCE_DIR}/cmake/NativeJar.cmake
  COMMENT "Making model-raw-${PROJECT_VERSION}.jar with the libraries for ${MODEL_NATIVE_PLATFORM}"
  VERBATIM)
add_custom_target(model_raw_jar ALL DEPENDS ${MODEL_RAW_JAR})

# model_publish_jar(<artifactId> TARGET <target making the jar> JAR <jar>
#                   SOURCES <source roots...> [DEPENDS <artifactIds...>]
#                   [DESCRIPTION <text>])
# Builds the jar's sources and javadoc jars; installs the jar into share/java/
# as <artifactId>-<version>.jar (with an unversioned link) and all three with a pom into share/maven-repo/
# as com.orvo:<artifactId>:<version>.  The artifacts of DEPENDS are the
# pom's dependencies and the javadoc's class path.
function(model_publish_jar artifact)
  cmake_parse_arguments(ARG "" "TARGET;JAR;DESCRIPTION" "SOURCES;DEPENDS" ${ARGN})
  set(base ${MODEL_JAR_DIR}/${artifact}-${PROJECT_VERSION})
  set(classpath)
  set(dependency_targets)
  set(dependencies "")
  foreach(dependency IN LISTS ARG_DEPENDS)
    get_property(jar GLOBAL PROPERTY MODEL_JAR_OF_${dependency})
    get_property(jar_target GLOBAL PROPERTY MODEL_JAR_TARGET_OF_${dependency})
    list(APPEND classpath ${jar})
    list(APPEND dependency_targets ${jar_target})
    string(APPEND dependencies "    <dependency>\n"
      "      <groupId>${MODEL_MAVEN_GROUP}</groupId>\n"
      "      <artifactId>${dependency}</artifactId>\n"
      "      <version>${PROJECT_VERSION}</version>\n"
      "    </dependency>\n")
  endforeach()
  set_property(GLOBAL PROPERTY MODEL_JAR_OF_${artifact} ${ARG_JAR})
  set_property(GLOBAL PROPERTY MODEL_JAR_TARGET_OF_${artifact} ${ARG_TARGET})
  set(classpath_jars ${classpath})
  string(REPLACE ";" ":" classpath "${classpath}")
  string(REPLACE ";" "|" source_roots "${ARG_SOURCES}")
  add_custom_command(
    OUTPUT ${base}-sources.jar ${base}-javadoc.jar
    COMMAND ${CMAKE_COMMAND}
      -DJAR=${Java_JAR_EXECUTABLE} -DJAVADOC=${MODEL_JAVADOC} -DRELEASE=${MODEL_JAVA_RELEASE}
      -DSOURCE_ROOTS=${source_roots} -DCLASSPATH=${classpath} -DBASE=${base}
      -DTITLE=${MODEL_MAVEN_GROUP}:${artifact}:${PROJECT_VERSION}
      -P ${CMAKE_SOURCE_DIR}/cmake/DocJars.cmake
    # The javadoc reads the jars of the dependencies: they must be made first.
    DEPENDS ${ARG_JAR} ${classpath_jars} ${CMAKE_SOURCE_DIR}/cmake/DocJars.cmake
    COMMENT "Making the sources and javadoc jars of ${artifact}"
    VERBATIM)
  add_custom_target(${artifact}_docs ALL DEPENDS ${base}-sources.jar ${base}-javadoc.jar)
  add_dependencies(${artifact}_docs ${ARG_TARGET} ${dependency_targets})

  set(MAVEN_ARTIFACT ${artifact})
  set(MAVEN_DESCRIPTION "${ARG_DESCRIPTION}")
  set(MAVEN_DEPENDENCIES "${dependencies}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/pom.xml.in ${base}.pom @ONLY)

  set(jar_name ${artifact}-${PROJECT_VERSION}.jar)
  install(FILES ${ARG_JAR} DESTINATION ${CMAKE_INSTALL_DATADIR}/java RENAME ${jar_name})
  install(CODE "
    set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(REMOVE \"\${prefix}/${CMAKE_INSTALL_DATADIR}/java/${artifact}.jar\")
    file(CREATE_LINK ${jar_name} \"\${prefix}/${CMAKE_INSTALL_DATADIR}/java/${artifact}.jar\" SYMBOLIC)
    set(MAVEN_REPOSITORY \"\${prefix}/${MODEL_MAVEN_DIR}\")
    set(MAVEN_GROUP ${MODEL_MAVEN_GROUP})
    set(MAVEN_ARTIFACT ${artifact})
    set(MAVEN_VERSION ${PROJECT_VERSION})
    set(MAVEN_FILES \"${base}.pom;${ARG_JAR};${base}-sources.jar;${base}-javadoc.jar\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/MavenLayout.cmake\")")
endfunction()
