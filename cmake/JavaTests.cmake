# The Java suites run on each JVM of MODEL_TEST_JVMS: the Java 17 that builds,
# and a JDK 25 where one is installed (the oldest and the newest Java we
# support).  The class files are built once, with --release 17.
set(MODEL_JDK25_HOME /usr/lib/jvm/temurin-25-jdk-amd64 CACHE PATH
    "A JDK 25 the Java suites run on as well (none: they run on Java 17 only)")
set(MODEL_TEST_JVMS "jdk17=${Java_JAVA_EXECUTABLE}")
if(EXISTS ${MODEL_JDK25_HOME}/bin/java)
  list(APPEND MODEL_TEST_JVMS "jdk25=${MODEL_JDK25_HOME}/bin/java")
  message(STATUS "Java suites: on Java 17 and on ${MODEL_JDK25_HOME}")
else()
  message(STATUS "Java suites: on Java 17 only; JDK 25 skipped (${MODEL_JDK25_HOME} not found)")
  # Shows up in the CTest summary as skipped rather than passing silently.
  add_test(NAME java_suites.jdk25
    COMMAND sh -c "echo 'skipped: no JDK 25 at ${MODEL_JDK25_HOME}'; exit 77")
  set_tests_properties(java_suites.jdk25 PROPERTIES LABELS java SKIP_RETURN_CODE 77)
endif()

# model_java_test(<name> <java arguments...>): one test per JVM of
# MODEL_TEST_JVMS, named <name> on Java 17 and <name>.jdk25 on JDK 25, each
# labelled java.  Sets MODEL_JAVA_TEST_NAMES to the tests' names, for
# set_tests_properties.  JNI from the class path is allowed explicitly: Java 24
# and later warn about it otherwise.
function(model_java_test name)
  set(names)
  foreach(jvm IN LISTS MODEL_TEST_JVMS)
    string(REGEX REPLACE "=.*" "" tag "${jvm}")
    string(REGEX REPLACE "^[^=]*=" "" java "${jvm}")
    if(tag STREQUAL "jdk17")
      set(test ${name})
    else()
      set(test ${name}.${tag})
    endif()
    add_test(NAME ${test} COMMAND ${java} --enable-native-access=ALL-UNNAMED ${ARGN})
    set_tests_properties(${test} PROPERTIES LABELS java)
    list(APPEND names ${test})
  endforeach()
  set(MODEL_JAVA_TEST_NAMES ${names} PARENT_SCOPE)
endfunction()
