# Signs the shipped programs with a publisher's code-signing certificate and proves each signature.
# Sourced by scripts/release and the signing test, not run. The password stays in its file: openssl
# and osslsigncode read it from there, so it is in no variable, on no command line and in no output.

# The password unlocks the publisher's private key: nobody but the file's owner may read it.
check_password_file() {
  if [ ! -f "$1" ] || [ ! -r "$1" ]; then
    echo "Cannot read the password file $1." >&2
    return 1
  fi
  local mode
  mode=$(stat -L -c %a "$1")
  if ((8#$mode & 8#044)); then
    echo "Refusing $1: its group or others may read it (mode $mode), and the password in it unlocks" \
      "the publisher's private key. Make it yours alone: chmod 600 $1" >&2
    return 1
  fi
}

# Writes to folder $3 the certificate that signs (publisher.pem) and the chain it came with
# (chain.pem), which its signatures are verified against. -legacy also reads the older RC2
# encryption that many .pfx files still use.
read_certificates() {
  local pfx=$1 password_file=$2 folder=$3
  if ! openssl pkcs12 -legacy -in "$pfx" -passin "file:$password_file" -nokeys -clcerts -out "$folder/publisher.pem" ||
    ! openssl pkcs12 -legacy -in "$pfx" -passin "file:$password_file" -nokeys -out "$folder/chain.pem"; then
    echo "Cannot read the certificate in $pfx with the password in $password_file." >&2
    return 1
  fi
  # A certificate is only as good as the chain to its root: without the root nothing here can
  # verify the signature, and without the intermediates Windows may not either.
  if ! openssl verify -CAfile "$folder/chain.pem" "$folder/publisher.pem" >/dev/null; then
    echo "The certificate in $pfx does not verify up to a root certificate held in the same file" \
      "(reason above). Export it with its whole certification path." >&2
    return 1
  fi
}

# Signs program $3 into $4 with SHA-256 and no time stamp, which would need a network.
sign_program() {
  local pfx=$1 password_file=$2 unsigned=$3 signed=$4 output
  output=$(osslsigncode sign -pkcs12 "$pfx" -readpass "$password_file" -h sha256 -in "$unsigned" -out "$signed" 2>&1) || {
    echo "$output" >&2
    echo "Signing $unsigned failed (osslsigncode's reason above)." >&2
    return 1
  }
}

# Verifies program $1's signature up to the root in folder $2's chain, and that the certificate
# there made it: a valid signature by any other certificate fails. Revocation lists are not
# fetched, so no network is needed.
verify_signature() {
  local signed=$1 folder=$2 fingerprint output
  fingerprint=$(openssl x509 -in "$folder/publisher.pem" -noout -fingerprint -sha256) || return 1
  fingerprint=${fingerprint#*=}
  output=$(osslsigncode verify -in "$signed" -CAfile "$folder/chain.pem" \
    -require-leaf-hash "sha256:${fingerprint//:/}" -ignore-crl 2>&1) || {
    echo "$output" >&2
    echo "The signature of $signed does not verify against the certificate (osslsigncode's reason above)." >&2
    return 1
  }
}

# Removing the signature of program $1 must give back the unsigned program $2 byte for byte: the
# signed release is the reproducible build and a signature, nothing more. This holds because the
# linker already writes the PE checksum that osslsigncode recomputes, and the program ends on its
# 512-byte file alignment, so signing pads nothing. $3 is a scratch folder.
check_signature_removal() {
  local signed=$1 unsigned=$2 removed=$3/removed.exe output
  rm -f "$removed"
  output=$(osslsigncode remove-signature -in "$signed" -out "$removed" 2>&1) || {
    echo "$output" >&2
    echo "Removing the signature of $signed failed (osslsigncode's reason above)." >&2
    return 1
  }
  if ! cmp "$removed" "$unsigned" >&2; then
    echo "Removing the signature of $signed does not give back $unsigned." >&2
    return 1
  fi
}

