# The same sources give the same bytes wherever they are built: the source and
# build folders are written as relative names (debug sections, __FILE__), and
# dates come from SOURCE_DATE_EPOCH where a tool writes one. The build folder
# is named last: it may lie inside the source folder, and the last matching
# map wins.
add_compile_options(
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
  -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
