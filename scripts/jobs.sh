# Sourced by the build and test scripts: $model_jobs, the number of jobs a
# build or a test run uses.  MODEL_JOBS if set, else CMake's own
# CMAKE_BUILD_PARALLEL_LEVEL, else one per processor.
model_jobs=${MODEL_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
case $model_jobs in
  '' | *[!0-9]* | 0)
    echo "$(basename "$0"): MODEL_JOBS (or CMAKE_BUILD_PARALLEL_LEVEL) must be a whole number above 0, not '$model_jobs'" >&2
    exit 2 ;;
esac
