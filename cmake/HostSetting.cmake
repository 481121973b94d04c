# The rules for the built-in address settings. A host: a host name with an
# optional :port (1 to 65535); no scheme, path, user or space. The version
# flag's path: begins with "/", names a file, no spaces, no query or
# fragment. The configure
# step and scripts/package both ask them, so a value is judged the same way
# everywhere.

# qz_host_setting_problem(VALUE OUT_VAR): OUT_VAR is empty when VALUE is
# acceptable, otherwise it says what is wrong.
function(qz_host_setting_problem value out_var)
  set(problem "")
  if(value STREQUAL "")
    set(problem "is empty")
  elseif(NOT value MATCHES "^[A-Za-z0-9._-]+(:([0-9]+))?$")
    set(problem "must be a host name with an optional :port, without scheme, path or spaces")
  elseif(DEFINED CMAKE_MATCH_2 AND NOT CMAKE_MATCH_2 STREQUAL "")
    string(REGEX REPLACE "^0+" "" port "${CMAKE_MATCH_2}")
    string(LENGTH "${port}" digits)
    if(digits EQUAL 0 OR digits GREATER 5 OR port GREATER 65535)
      set(problem "has a port outside 1 to 65535")
    endif()
  endif()
  set(${out_var} "${problem}" PARENT_SCOPE)
endfunction()

# qz_check_host_setting(NAME VALUE): stops with a message naming the setting.
function(qz_check_host_setting name value)
  qz_host_setting_problem("${value}" problem)
  if(problem)
    message(FATAL_ERROR "${name} ${problem}: '${value}' (expected for example games.example.com or 127.0.0.1:8113)")
  endif()
endfunction()

# qz_flag_path_problem(VALUE OUT_VAR): as qz_host_setting_problem, for the
# path of the version flag file on the update host.
function(qz_flag_path_problem value out_var)
  set(problem "")
  if(value STREQUAL "")
    set(problem "is empty")
  elseif(NOT value MATCHES "^/")
    set(problem "must begin with /")
  elseif(NOT value MATCHES "^/[!-~]*$")
    set(problem "must be a path of printable ASCII without spaces")
  elseif(value MATCHES "[?#]")
    set(problem "must be a path without query or fragment (no ? or #)")
  elseif(value MATCHES "[\\\"]")
    set(problem "must not hold a backslash or a quote")
  elseif(value MATCHES "/$")
    set(problem "must name a file, not end with /")
  endif()
  set(${out_var} "${problem}" PARENT_SCOPE)
endfunction()

# qz_check_flag_path(NAME VALUE): stops with a message naming the setting.
function(qz_check_flag_path name value)
  qz_flag_path_problem("${value}" problem)
  if(problem)
    message(FATAL_ERROR "${name} ${problem}: '${value}' (expected for example /yz/0113.txt or /yz/1.1.0.txt)")
  endif()
endfunction()

# Script mode: cmake -DNAME=<what the value is> -DVALUE=<value> [-DKIND=path] -P HostSetting.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(KIND STREQUAL "path")
    qz_check_flag_path("${NAME}" "${VALUE}")
  else()
    qz_check_host_setting("${NAME}" "${VALUE}")
  endif()
endif()
