# Run by the install step: puts one artifact into the Maven repository at
# MAVEN_REPOSITORY as MAVEN_GROUP:MAVEN_ARTIFACT:MAVEN_VERSION.  MAVEN_FILES
# are its pom, jar, sources jar and javadoc jar, in that order.  Every file
# gets its .md5 and .sha1; the artifact's maven-metadata.xml lists the version.
string(REPLACE "." "/" group_path "${MAVEN_GROUP}")
set(artifact_dir ${MAVEN_REPOSITORY}/${group_path}/${MAVEN_ARTIFACT})
set(version_dir ${artifact_dir}/${MAVEN_VERSION})
set(base ${MAVEN_ARTIFACT}-${MAVEN_VERSION})
list(GET MAVEN_FILES 0 pom)
list(GET MAVEN_FILES 1 jar)
list(GET MAVEN_FILES 2 sources)
list(GET MAVEN_FILES 3 javadoc)

function(maven_put source target)
  file(MAKE_DIRECTORY ${version_dir})
  file(COPY_FILE ${source} ${target})
  foreach(algorithm MD5 SHA1)
    file(${algorithm} ${target} sum)
    string(TOLOWER ${algorithm} suffix)
    file(WRITE ${target}.${suffix} "${sum}")
  endforeach()
  message(STATUS "Installing: ${target} (+ .md5, .sha1)")
endfunction()

maven_put(${pom} ${version_dir}/${base}.pom)
maven_put(${jar} ${version_dir}/${base}.jar)
maven_put(${sources} ${version_dir}/${base}-sources.jar)
maven_put(${javadoc} ${version_dir}/${base}-javadoc.jar)

string(TIMESTAMP updated "%Y%m%d%H%M%S" UTC)
file(WRITE ${artifact_dir}/maven-metadata.xml.new
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<metadata>
  <groupId>${MAVEN_GROUP}</groupId>
  <artifactId>${MAVEN_ARTIFACT}</artifactId>
  <versioning>
    <latest>${MAVEN_VERSION}</latest>
    <release>${MAVEN_VERSION}</release>
    <versions>
      <version>${MAVEN_VERSION}</version>
    </versions>
    <lastUpdated>${updated}</lastUpdated>
  </versioning>
</metadata>
")
maven_put(${artifact_dir}/maven-metadata.xml.new ${artifact_dir}/maven-metadata.xml)
file(REMOVE ${artifact_dir}/maven-metadata.xml.new)
