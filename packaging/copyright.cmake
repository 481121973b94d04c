# Writes the copyright file of an installation: our own part, then the
# licences of the Flash player exactly as its package carries them.
#   cmake -DHEAD=<our part> -DLICENCES=<our licence texts>
#         -DPLAYER=<the player's npm package, or empty>
#         -DCOMMON=<the system's common licence texts, or empty>
#         -DOUT=<file> -P copyright.cmake

# One licence text in the copyright format: every line indented by a space,
# empty lines as " .".
function(indented_text path out_var)
  file(READ ${path} text)
  string(REGEX REPLACE "[ \t\r]+\n" "\n" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  foreach(pass 1 2)  # twice: runs of empty lines overlap
    string(REPLACE "\n \n" "\n .\n" text "${text}")
  endforeach()
  set(${out_var} "${text}\n" PARENT_SCOPE)
endfunction()

file(READ ${HEAD} content)
if(PLAYER)
  file(READ ${PLAYER}/package.json manifest)
  string(JSON player_version GET "${manifest}" version)
  string(APPEND content "
Files: lib/qingzhuan/ruffle/*
Copyright: 2018 Ruffle LLC <ruffle@ruffle.rs> and Ruffle contributors
Comment: The Flash player, Ruffle ${player_version} (https://ruffle.rs), as the
 npm package @ruffle-rs/ruffle carries it; its licence files follow.
License: MIT or Apache-2.0
")
endif()

indented_text(${LICENCES}/MIT mit)
string(APPEND content "\nLicense: MIT\n${mit}")
if(PLAYER)
  # The player's MIT file is the text above under its copyright line.
  if(COMMON AND EXISTS ${COMMON}/Apache-2.0)
    string(APPEND content "\nLicense: Apache-2.0\n"
      " On this system the full text of the Apache License, Version 2.0 is in\n"
      " ${COMMON}/Apache-2.0; the player's LICENSE_APACHE holds the same terms.\n")
  else()
    indented_text(${PLAYER}/LICENSE_APACHE apache)
    string(APPEND content "\nLicense: Apache-2.0\n${apache}")
  endif()
endif()
file(WRITE ${OUT} "${content}")
