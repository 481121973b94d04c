# The same sources give the same bytes wherever they are built: the source and
# build folders are written as "." in debug sections (file names and the
# compiler's working folder) and in __FILE__; dates come from SOURCE_DATE_EPOCH
# where a tool writes one. No trailing slash: the working folder is named
# without one. The build folder is named last: it may lie inside the source
# folder, and the last matching map wins.
add_compile_options(
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
