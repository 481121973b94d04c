# Authenticode signing of the Windows releases' own PE files with the maker's
# code-signing certificate (osslsigncode, SHA-256 digests). The maker names the
# certificate in the environment:
#
#   QZ_SIGN_PKCS12         the certificate with its key: a PKCS#12 (.p12, .pfx) file
#   QZ_SIGN_PASSWORD_FILE  a file whose first line is its password, or
#   QZ_SIGN_PASSWORD       the password itself
#   QZ_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server (optional)
#
# Without QZ_SIGN_PKCS12 nothing is signed. The password never goes on a
# command line, ours or a tool's: the tools read it from a private copy (mode
# 0600, in a folder of mode 0700 under the caller's scratch folder, outside the
# build folder), which goes with the scratch folder on every way out.

qz_signing_enabled() { [ -n "${QZ_SIGN_PKCS12:-}" ]; }

qz_signing_fail() {  # ME MESSAGE
  echo "$1: $2 - nothing written." >&2
  exit 1
}

# qz_signing_prepare ME SCRATCH: checks that the certificate can sign (its
# password, its dates, its use, the time-stamp server) and exports the private
# password file for the tools and for the scripts this one starts. Stops with
# one line saying why when it cannot. Does nothing without a certificate.
qz_signing_prepare() {
  local me=$1 dir="$2/signing"
  qz_signing_enabled || return 0
  # A signal still ends in the caller's EXIT trap, which removes the copy.
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  [ -r "$QZ_SIGN_PKCS12" ] || qz_signing_fail "$me" "cannot read the certificate QZ_SIGN_PKCS12=$QZ_SIGN_PKCS12"
  # makensis runs the uninstaller's signing from a folder of its own.
  QZ_SIGN_PKCS12=$(realpath "$QZ_SIGN_PKCS12")
  export QZ_SIGN_PKCS12
  (umask 077 && mkdir "$dir")
  local password="$dir/password"
  if [ -n "${QZ_SIGN_PASSWORD_FILE:-}" ]; then
    [ -r "$QZ_SIGN_PASSWORD_FILE" ] ||
      qz_signing_fail "$me" "cannot read the password file QZ_SIGN_PASSWORD_FILE=$QZ_SIGN_PASSWORD_FILE"
    (umask 077 && head -n1 "$QZ_SIGN_PASSWORD_FILE" | tr -d '\r\n' >"$password")
  elif [ -n "${QZ_SIGN_PASSWORD+set}" ]; then
    (umask 077 && printf '%s' "$QZ_SIGN_PASSWORD" >"$password")  # printf is built in: no command line
  else
    qz_signing_fail "$me" "QZ_SIGN_PKCS12 is set, but neither QZ_SIGN_PASSWORD_FILE nor QZ_SIGN_PASSWORD gives its password"
  fi
  unset QZ_SIGN_PASSWORD
  export QZ_SIGN_PASSWORD_FILE=$password
  qz_signing_check_certificate "$me" "$dir"
  qz_signing_check_timestamp_server "$me" "$dir"
}

qz_signing_check_certificate() {  # ME DIR
  local me=$1 certificate="$2/certificate.pem" p12=$QZ_SIGN_PKCS12
  # Older certificate files use ciphers OpenSSL 3 keeps in its legacy provider.
  if ! openssl pkcs12 -in "$p12" -passin "file:$QZ_SIGN_PASSWORD_FILE" -nokeys -clcerts -out "$certificate" 2>/dev/null &&
     ! openssl pkcs12 -legacy -in "$p12" -passin "file:$QZ_SIGN_PASSWORD_FILE" -nokeys -clcerts -out "$certificate" 2>/dev/null; then
    qz_signing_fail "$me" "the password does not open the certificate $p12 (wrong password, or not a PKCS#12 file)"
  fi
  [ -s "$certificate" ] || qz_signing_fail "$me" "$p12 holds no certificate with its key"
  QZ_SIGN_CERTIFICATE_PEM=$certificate
  local from until
  from=$(openssl x509 -in "$certificate" -noout -startdate | cut -d= -f2)
  until=$(openssl x509 -in "$certificate" -noout -enddate | cut -d= -f2)
  openssl x509 -in "$certificate" -noout -checkend 0 >/dev/null ||
    qz_signing_fail "$me" "the certificate in $p12 expired on $until"
  [ "$(date -d "$from" +%s)" -le "$(date +%s)" ] ||
    qz_signing_fail "$me" "the certificate in $p12 is not valid before $from"
  openssl x509 -in "$certificate" -noout -ext extendedKeyUsage 2>/dev/null | grep -q "Code Signing" ||
    qz_signing_fail "$me" "the certificate in $p12 is not a code-signing certificate (its extended key usage lacks Code Signing)"
}

# Asked once before anything is built, so a server that is down stops the
# build early rather than at its end; the scripts started later trust it.
qz_signing_check_timestamp_server() {  # ME DIR
  local me=$1 url=${QZ_SIGN_TIMESTAMP_URL:-} dir=$2 problem
  [ -n "$url" ] && [ "${QZ_SIGN_TIMESTAMP_ASKED:-}" != "$url" ] || return 0
  openssl ts -query -digest "$(printf '%064d' 0)" -sha256 -cert -out "$dir/probe.tsq" 2>/dev/null
  if ! problem=$(curl -sS --fail --max-time 60 -H 'Content-Type: application/timestamp-query' \
                   --data-binary "@$dir/probe.tsq" -o "$dir/probe.tsr" "$url" 2>&1); then
    qz_signing_fail "$me" "the time-stamp server $url cannot be reached: $(echo "$problem" | sed 's/^curl: ([0-9]*) //' | head -n1)"
  fi
  openssl ts -reply -in "$dir/probe.tsr" -text 2>/dev/null | grep -q "Status: Granted" ||
    qz_signing_fail "$me" "the time-stamp server $url gives no time stamp"
  export QZ_SIGN_TIMESTAMP_ASKED=$url
}

# qz_signing_check_signed ME FILE: stops unless FILE carries a signature made
# with the certificate qz_signing_prepare checked, over FILE as it is now.
# Only the signer and the digest are checked, not the certificate's chain:
# this guards against releasing what was staged without the certificate (or
# with another one), and asks no server.
qz_signing_check_signed() {
  local me=$1 file=$2 leaf output
  leaf=$(openssl x509 -in "$QZ_SIGN_CERTIFICATE_PEM" -outform DER | sha256sum | cut -d' ' -f1)
  output=$(osslsigncode verify -ignore-timestamp -ignore-cdp -ignore-crl -require-leaf-hash "sha256:$leaf" \
             -in "$file" 2>&1) || true
  local name
  name=$(basename "$file")
  if ! grep -q '^Calculated message digest' <<<"$output"; then
    qz_signing_fail "$me" "$name in the stage is not signed, but a certificate is given: stage it again with the same certificate"
  elif grep -q '^Calculated message digest.*MISMATCH' <<<"$output"; then
    qz_signing_fail "$me" "$name in the stage was changed after it was signed: stage it again"
  elif ! grep -q '^Leaf hash match: ok' <<<"$output"; then
    qz_signing_fail "$me" "$name in the stage is signed with another certificate than the one in $QZ_SIGN_PKCS12: stage it again with this one"
  fi
}

# qz_sign_pe ME FILE [NAME]: signs FILE in place (after qz_signing_prepare);
# NAME is what a failure calls it (FILE's own name by default). Without a
# time-stamp server the signing time is the sources' date, so the same
# sources give the same signed file.
qz_sign_pe() {
  local me=$1 file=$2 signed="$2.signed" output shown=${3:-$(basename "$2")}
  local args=(sign -pkcs12 "$QZ_SIGN_PKCS12" -readpass "$QZ_SIGN_PASSWORD_FILE" -h sha256 -n "青砖夜航修改器")
  if [ -n "${QZ_SIGN_TIMESTAMP_URL:-}" ]; then
    args+=(-ts "$QZ_SIGN_TIMESTAMP_URL")
  elif [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    args+=(-time "$SOURCE_DATE_EPOCH")
  fi
  if ! output=$(osslsigncode "${args[@]}" -in "$file" -out "$signed" 2>&1); then
    rm -f "$signed"
    local why
    why=$(echo "$output" | grep -v -e '^$' -e '^Failed$' -e '^[0-9A-F]*:error:' | head -n1) || true
    qz_signing_fail "$me" "signing $shown failed: ${why:-osslsigncode failed}"
  fi
  mv -f "$signed" "$file"
}
