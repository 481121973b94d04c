# The Windows program compiles against the web view SDK and ships its loader
# DLL. The SDK comes from NuGet, pinned by third_party/webview2/restore.csproj,
# restored into third_party/webview2/packages/ when missing; nothing of it is
# kept in the repository.

QZ_WEBVIEW2_VERSION=$(sed -n 's/.*"Microsoft.Web.WebView2" Version="\([^"]*\)".*/\1/p' \
  "$QZ_ROOT/third_party/webview2/restore.csproj")
QZ_WEBVIEW2_SDK="$QZ_ROOT/third_party/webview2/packages/microsoft.web.webview2/$QZ_WEBVIEW2_VERSION"

qz_ensure_webview2_sdk() {
  local dir="$QZ_ROOT/third_party/webview2"
  if [ -f "$QZ_WEBVIEW2_SDK/build/native/include/WebView2.h" ]; then
    return 0
  fi
  if ! command -v dotnet >/dev/null 2>&1; then
    echo "The Windows build needs the web view SDK from NuGet, and restoring it needs the .NET SDK (dotnet), which is not on PATH: install the .NET SDK 8 or later first (README.md, \"The Windows program\", says where it comes from)." >&2
    return 1
  fi
  echo "Restoring the web view SDK $QZ_WEBVIEW2_VERSION (NuGet)" >&2
  (cd "$dir" && dotnet restore restore.csproj --packages "$dir/packages" --verbosity quiet >/dev/null)
}
