# The web view SDK, restored from NuGet by scripts/lib/webview2.sh (pinned by
# third_party/webview2/restore.csproj). Gives QZ_WEBVIEW2_SDK, its include
# folder and the x64 loader DLL the program ships.
set(QZ_WEBVIEW2_PIN ${PROJECT_SOURCE_DIR}/third_party/webview2/restore.csproj)
file(READ ${QZ_WEBVIEW2_PIN} pin_text)
string(REGEX MATCH "\"Microsoft.Web.WebView2\" Version=\"([^\"]+)\"" _ "${pin_text}")
set(QZ_WEBVIEW2_VERSION ${CMAKE_MATCH_1})
if(NOT DEFINED QZ_WEBVIEW2_SDK)
  set(QZ_WEBVIEW2_SDK
    ${PROJECT_SOURCE_DIR}/third_party/webview2/packages/microsoft.web.webview2/${QZ_WEBVIEW2_VERSION})
endif()
set(QZ_WEBVIEW2_INCLUDE ${QZ_WEBVIEW2_SDK}/build/native/include)
set(QZ_WEBVIEW2_LOADER ${QZ_WEBVIEW2_SDK}/build/native/x64/WebView2Loader.dll)
set(QZ_WEBVIEW2_LICENSE ${QZ_WEBVIEW2_SDK}/LICENSE.txt)
if(NOT EXISTS ${QZ_WEBVIEW2_INCLUDE}/WebView2.h OR NOT EXISTS ${QZ_WEBVIEW2_LOADER})
  message(FATAL_ERROR
    "The web view SDK ${QZ_WEBVIEW2_VERSION} is not restored, and the Windows program "
    "cannot be built without it. Restore it, then configure again:\n"
    "  (cd ${PROJECT_SOURCE_DIR}/third_party/webview2 && dotnet restore restore.csproj --packages packages)\n"
    "(scripts/test and scripts/package-windows do this for you.)")
endif()

# The SDK may be restored through a link (a worktree sharing one restore):
# the compiler names its headers by their real place, which must not reach
# the debug sections. Named as the usual restore inside the sources is.
get_filename_component(sdk_real_place ${QZ_WEBVIEW2_SDK} REALPATH)
add_compile_options(
  -ffile-prefix-map=${sdk_real_place}=./third_party/webview2/packages/microsoft.web.webview2/${QZ_WEBVIEW2_VERSION})

# The engine version the SDK was made for: the oldest the program accepts.
file(STRINGS ${QZ_WEBVIEW2_INCLUDE}/WebView2EnvironmentOptions.h target_line
  REGEX "#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION")
string(REGEX MATCH "L\"([0-9.]+)\"" _ "${target_line}")
set(QZ_WEBVIEW2_TARGET_VERSION ${CMAKE_MATCH_1})
